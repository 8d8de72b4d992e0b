// The builders of the command table's rows: one function per result form, typed by the
// command's result and arguments, so that the handler, the argument reading and the type
// descriptions follow from one declaration.
//   fallible<Project, CreateProjectRequest>("create_project", {"request"}, kAsync, "", handler)
// Include this only where the table and its handlers are defined: it pulls in the codec.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/codec/json.hpp"
#include "base/codec/value.hpp"
#include "desktop/bindings/command_table.hpp"
#include "desktop/records/app_error.hpp"
#include "webview/bridge/reply.hpp"

namespace desktop::bindings {

inline constexpr RunMode kAsync = RunMode::Async;
inline constexpr RunMode kInline = RunMode::Inline;

template <class R, class... A>
using FallibleHandler = std::expected<R, AppError> (*)(const context::CommandContext&, A...);
template <class R, class... A> using ValueHandler = R (*)(const context::CommandContext&, A...);
template <class... A> using NoResultHandler = void (*)(const context::CommandContext&, A...);

// The compact JSON body of a result (the declaration order of its record's keys).
template <class R> std::string result_body(const R& value) {
  if constexpr (std::is_same_v<R, Unit>) {
    return "null";
  } else {
    std::string body;
    body.reserve(128);
    base::codec::append_compact(body, value);
    return body;
  }
}

namespace detail {

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};

template <class T> base::codec::TypeExpr type_fn(base::codec::TypeCollection& types) {
  return base::codec::type_of<T>(types);
}

// The reason of an argument that fails, in the framework's words.
void reject_argument(const CommandCall& call, std::string_view command, std::string_view key,
                     std::string_view reason);

template <class A>
bool read_argument(const CommandDef& def, std::size_t index, const CommandCall& call,
                   std::optional<A>& out) {
  const ArgDef& arg = def.args[index];
  const std::string_view key =
      call.keys == ArgKeys::CamelCase ? std::string_view(arg.key) : arg.name;
  const base::codec::Buffered* text = call.values[index].get();
  if (text == nullptr) {
    if constexpr (is_optional<A>::value) {
      out.emplace();
      return true;
    } else {
      reject_argument(call, def.name, key,
                      "command " + std::string(def.name) + " missing required key " +
                          std::string(key));
      return false;
    }
  }
  // The framework words a failure without a position: the reason alone.
  const auto source = text->open();
  A value{};
  if (!base::codec::read_into(*source, value)) {
    reject_argument(call, def.name, key, source->error().text);
    return false;
  }
  out.emplace(std::move(value));
  return true;
}

template <class... A, std::size_t... I>
bool read_arguments(const CommandDef& def, const CommandCall& call,
                    std::tuple<std::optional<A>...>& values, std::index_sequence<I...>) {
  return (read_argument<A>(def, I, call, std::get<I>(values)) && ...);
}

template <class R, class... A>
void invoke_fallible(const CommandDef& def, const CommandCall& call) {
  std::tuple<std::optional<A>...> values;
  if (!read_arguments<A...>(def, call, values, std::index_sequence_for<A...>{}))
    return;
  const auto handler = reinterpret_cast<FallibleHandler<R, A...>>(def.handler);
  auto result =
      std::apply([&](auto&... v) { return handler(call.context, std::move(*v)...); }, values);
  if (result) {
    call.reply.resolve(result_body(*result));
  } else {
    call.reply.reject(base::codec::write_compact(result.error()));
  }
}

template <class R, class... A> void invoke_value(const CommandDef& def, const CommandCall& call) {
  std::tuple<std::optional<A>...> values;
  if (!read_arguments<A...>(def, call, values, std::index_sequence_for<A...>{}))
    return;
  const auto handler = reinterpret_cast<ValueHandler<R, A...>>(def.handler);
  call.reply.resolve(result_body(
      std::apply([&](auto&... v) { return handler(call.context, std::move(*v)...); }, values)));
}

template <class... A> void invoke_no_result(const CommandDef& def, const CommandCall& call) {
  std::tuple<std::optional<A>...> values;
  if (!read_arguments<A...>(def, call, values, std::index_sequence_for<A...>{}))
    return;
  const auto handler = reinterpret_cast<NoResultHandler<A...>>(def.handler);
  std::apply([&](auto&... v) { handler(call.context, std::move(*v)...); }, values);
  call.reply.resolve("null");
}

template <class... A>
CommandDef row(std::string_view name, const std::array<std::string_view, sizeof...(A)>& names,
               RunMode run, std::string_view doc) {
  static_assert(sizeof...(A) <= kMaxArguments, "raise kMaxArguments");
  CommandDef def;
  def.name = name;
  def.run = run;
  def.doc = doc;
  constexpr TypeFn types[] = {&type_fn<A>..., nullptr};
  def.args.reserve(sizeof...(A));
  for (std::size_t i = 0; i < sizeof...(A); ++i)
    def.args.push_back({names[i], camel_case_key(names[i]), types[i]});
  return def;
}

} // namespace detail

template <class R, class... A>
CommandDef fallible(std::string_view name, const std::array<std::string_view, sizeof...(A)>& names,
                    RunMode run, std::string_view doc, FallibleHandler<R, A...> handler = nullptr) {
  CommandDef def = detail::row<A...>(name, names, run, doc);
  def.form = ResultForm::Fallible;
  if constexpr (!std::is_same_v<R, Unit>)
    def.result = &detail::type_fn<R>;
  if (handler != nullptr) {
    def.invoke = &detail::invoke_fallible<R, A...>;
    def.handler = reinterpret_cast<void (*)()>(handler);
  }
  return def;
}

template <class R, class... A>
CommandDef plain(std::string_view name, const std::array<std::string_view, sizeof...(A)>& names,
                 RunMode run, std::string_view doc, ValueHandler<R, A...> handler = nullptr) {
  CommandDef def = detail::row<A...>(name, names, run, doc);
  def.form = ResultForm::Value;
  def.result = &detail::type_fn<R>;
  if (handler != nullptr) {
    def.invoke = &detail::invoke_value<R, A...>;
    def.handler = reinterpret_cast<void (*)()>(handler);
  }
  return def;
}

template <class... A>
CommandDef no_result(std::string_view name, const std::array<std::string_view, sizeof...(A)>& names,
                     RunMode run, std::string_view doc, NoResultHandler<A...> handler = nullptr) {
  CommandDef def = detail::row<A...>(name, names, run, doc);
  def.form = ResultForm::None;
  if (handler != nullptr) {
    def.invoke = &detail::invoke_no_result<A...>;
    def.handler = reinterpret_cast<void (*)()>(handler);
  }
  return def;
}

} // namespace desktop::bindings
