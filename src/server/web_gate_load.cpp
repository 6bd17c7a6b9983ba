#include <dlfcn.h>
#include <sys/stat.h>

#include "server/web_gate.h"

namespace server {

namespace {

constexpr const char* kModule = "zidivozo-web.so";

}  // namespace

const WebGateApi* web_gate_load(const std::string& binary, std::string& error) {
  const std::string dir = binary.substr(0, binary.rfind('/'));
  // A build folder has it beside the binary; an installed binary in PREFIX/games or
  // PREFIX/bin finds it in PREFIX/lib/zidivozo/web.
  const std::string places[] = {dir + "/" + kModule, dir + "/../lib/zidivozo/web/" + kModule};
  std::string tried;
  for (const std::string& path : places) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      error = std::string("the web page's module cannot be loaded: ") + dlerror();
      return nullptr;
    }
    const auto entry = reinterpret_cast<WebGateApiEntry>(dlsym(module, "zidivozo_web_gate_api"));
    if (!entry) {
      error = path + " is not the web page's module";
      return nullptr;
    }
    return entry();
  }
  error = "this build has no web page (no " + tried +
          "; it is built where libwebsockets is installed: apt-get install libwebsockets-dev)";
  return nullptr;
}

}  // namespace server
