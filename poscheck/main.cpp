// poscheck: runs the self-checks against the core and exits with the number
// of failed checks.
#include "test.h"

int main() { return poscheck::runChecks(); }
