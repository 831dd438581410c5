// wbhost info for newest-generation libraries: what the factory tells. These
// libraries do not list their modules or describe their pins.
#include <cstdio>

#include "cli.h"
#include "newest_library.h"

namespace host::cli {
namespace {

int info(const Args& args) {
  NewestLibrary lib;
  std::string error;
  if (!lib.open(args[0], &error))
    return fail(error);
  int32_t version = 0;
  std::u16string text;
  lib.versionInfo(&version, &text);
  std::printf("library: %s\ngeneration: newest\nkit version: %d\nbuild: %s\n", args[0].c_str(),
              static_cast<int>(version), toUtf8(text).c_str());
  return kExitOk;
}

const Registrar infoVerb("info", Generation::Newest, info, "wbhost info LIBRARY");

}  // namespace
}  // namespace host::cli
