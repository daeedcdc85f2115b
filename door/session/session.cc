#include "door/session/session.h"

namespace ks {

void Session::UseConsole(std::unique_ptr<platform::Console> next) {
  console = std::move(next);
  screen.SetView(console.get());
}

}  // namespace ks
