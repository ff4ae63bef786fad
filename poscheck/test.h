// The self-check table.
#pragma once

namespace poscheck {

// Runs the seven groups of checks, prints their report and returns the
// number of failed checks.
int runChecks();

}  // namespace poscheck
