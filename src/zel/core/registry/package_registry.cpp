#include "zel/core/registry/package_registry.hpp"

#include "base/codec/codec.hpp"

namespace zel::core {

namespace codec = base::codec;

const codec::RecordDesc& describe(codec::Tag<SearchResults>) {
  static const codec::RecordDesc desc =
      codec::record<SearchResults>("SearchResults",
                                   {codec::field<&SearchResults::packages>("packages"),
                                    codec::field<&SearchResults::total>("total")},
                                   "zel_core::registry");
  return desc;
}

} // namespace zel::core
