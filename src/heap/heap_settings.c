// The programs' heap is jemalloc's, told to back its memory with transparent huge pages.
//
// A report of thousands of zones, or opening such a project, touches a few hundred megabytes
// once. On 4 KB pages that is tens of thousands of page faults, and on the virtual machines the
// program runs on a fault costs some 20 µs: a fifth of a large report's time, and why opening
// 4,000 zones took 4.2 times as long as 1,000 (3.0 times now). With 2 MB pages the same work
// faults a few thousand times. The C library's allocator can do the same only through an environment
// variable read before main(); jemalloc reads this variable of the program instead.
//
// "auto" for jemalloc's own bookkeeping: huge pages only once it has grown, so a small run
// stays small.
const char *malloc_conf = "thp:always,metadata_thp:auto";
