#ifndef QORVAN_EXAMPLES_HOST_WORK_HPP
#define QORVAN_EXAMPLES_HOST_WORK_HPP

#include <string>

namespace host {

/// Prints one checked line of the work module's report and counts failures.
void check(bool AOk, const std::string& AWhat);
/// Prints a section heading.
void section(const std::string& ATitle);

// One section per subsystem, each in host/work_<subsystem>.cpp.
void work_frame();
void work_lists();
void work_knapsack();
void work_graphs();
void work_numtext();
void work_cerr();
void work_numeric();
void work_trees();

}  // namespace host

#endif
