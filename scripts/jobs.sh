# Build parallelism for every script (sourced): QORVAN_JOBS, else as many
# jobs as the processors this process may run on (nproc honours taskset).
jobs=${QORVAN_JOBS:-$(nproc)}
