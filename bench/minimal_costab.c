// The least a program can do and still give costab's table: read the input to its end, then write
// the same bytes costab writes (42 lines, CR LF) in one write. Linked statically; the yardstick
// of whole_process.sh.
#include <unistd.h>

static const char kOutput[] =
    "x= -1.05    cos(x)= 0.50\r\n"
    "x= -0.95    cos(x)= 0.58\r\n"
    "x= -0.85    cos(x)= 0.66\r\n"
    "x= -0.75    cos(x)= 0.73\r\n"
    "x= -0.65    cos(x)= 0.80\r\n"
    "x= -0.55    cos(x)= 0.85\r\n"
    "x= -0.45    cos(x)= 0.90\r\n"
    "x= -0.35    cos(x)= 0.94\r\n"
    "x= -0.25    cos(x)= 0.97\r\n"
    "x= -0.15    cos(x)= 0.99\r\n"
    "x= -0.05    cos(x)= 1.00\r\n"
    "x= 0.05    cos(x)= 1.00\r\n"
    "x= 0.15    cos(x)= 0.99\r\n"
    "x= 0.25    cos(x)= 0.97\r\n"
    "x= 0.35    cos(x)= 0.94\r\n"
    "x= 0.45    cos(x)= 0.90\r\n"
    "x= 0.55    cos(x)= 0.85\r\n"
    "x= 0.65    cos(x)= 0.79\r\n"
    "x= 0.75    cos(x)= 0.73\r\n"
    "x= 0.85    cos(x)= 0.66\r\n"
    "x= 0.95    cos(x)= 0.58\r\n"
    "x= 1.05    cos(x)= 0.50\r\n"
    "x= 1.15    cos(x)= 0.41\r\n"
    "x= 1.25    cos(x)= 0.31\r\n"
    "x= 1.35    cos(x)= 0.22\r\n"
    "x= 1.45    cos(x)= 0.12\r\n"
    "x= 1.55    cos(x)= 0.02\r\n"
    "x= 1.65    cos(x)= -0.08\r\n"
    "x= 1.75    cos(x)= -0.18\r\n"
    "x= 1.85    cos(x)= -0.28\r\n"
    "x= 1.95    cos(x)= -0.37\r\n"
    "x= 2.05    cos(x)= -0.46\r\n"
    "x= 2.15    cos(x)= -0.55\r\n"
    "x= 2.25    cos(x)= -0.63\r\n"
    "x= 2.35    cos(x)= -0.70\r\n"
    "x= 2.45    cos(x)= -0.77\r\n"
    "x= 2.55    cos(x)= -0.83\r\n"
    "x= 2.65    cos(x)= -0.88\r\n"
    "x= 2.75    cos(x)= -0.93\r\n"
    "x= 2.85    cos(x)= -0.96\r\n"
    "x= 2.95    cos(x)= -0.98\r\n"
    "x= 3.05    cos(x)= -1.00\r\n";

int main(void) {
  char input[128];
  while (read(0, input, sizeof input) > 0) {
  }
  return write(1, kOutput, sizeof kOutput - 1) == (ssize_t)(sizeof kOutput - 1) ? 0 : 1;
}
