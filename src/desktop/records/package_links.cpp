#include "desktop/records/package_links.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {
constexpr std::string_view kDevModule = "brackenfold_desktop_lib::db::dev_packages";
constexpr std::string_view kLocalModule = "brackenfold_desktop_lib::db::local_packages";
} // namespace

const RecordDesc& describe(Tag<DevPackage>) {
  static const RecordDesc desc =
      base::codec::record<DevPackage>("DevPackage",
                                      {
                                          field<&DevPackage::name>("name"),
                                          field<&DevPackage::target_id>("targetId"),
                                          field<&DevPackage::path>("path"),
                                          field<&DevPackage::created_at>("createdAt"),
                                      },
                                      kDevModule);
  return desc;
}

const RecordDesc& describe(Tag<LocalPackage>) {
  static const RecordDesc desc =
      base::codec::record<LocalPackage>("LocalPackage",
                                        {
                                            field<&LocalPackage::name>("name"),
                                            field<&LocalPackage::target_id>("targetId"),
                                            field<&LocalPackage::path>("path"),
                                            field<&LocalPackage::created_at>("createdAt"),
                                        },
                                        kLocalModule)
          .documented(" An unpublished package folder a personal project loads on every launch");
  return desc;
}

} // namespace desktop
