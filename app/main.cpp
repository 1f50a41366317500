// The setup program's entry point.
#include "platform/startup.h"

int main() {
  platform::UseUtf8FileNames();
  return 0;
}
