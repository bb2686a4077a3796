// A stream that calls the system itself instead of through the seam.
#include <unistd.h>
