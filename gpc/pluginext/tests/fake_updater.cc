// A stand-in for the background updater: it runs until it is ended, for
// at most 30 seconds, so a test can find it among the running processes.
#include <unistd.h>

int main() {
  for (int i = 0; i < 300; ++i) usleep(100 * 1000);
  return 0;
}
