// The one configuration of toml++ that this code base compiles: header-only and without
// exceptions (the packaged shared library is built with them, so it is not linked), in its
// TOML 1.1 mode. Every file that includes toml++ includes it through here, so that no two
// configurations of its inline code meet in one program. Heavy: include it only where the
// parser is called.
#pragma once

#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_UNRELEASED_FEATURES 1
// Its internal assertions stay off in every build, as in the optimised one: some are stricter
// than the code after them (a table header such as "[=]" trips one in parse_key, where the next
// lines report the bad key), so a debug build would abort on text the program must refuse.
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>
