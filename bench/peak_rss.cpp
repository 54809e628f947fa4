// Runs a command and reports its peak resident memory: bench-peak-rss COMMAND [ARGS...]
//
// The kernel carries a process's peak over exec(), so a child started straight from the
// benchmark script would report at least the script's own footprint. Forking from this small
// program keeps that floor at a megabyte or two. The figure goes to standard error as the last
// line, "peak-rss-kb N", after the processor time it used, "cpu-seconds S" (user and system);
// the exit status is the command's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-peak-rss COMMAND [ARGS...]\n");
        return 2;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 126;
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::fprintf(stderr, "cpu-seconds %.3f\n", cpu);
    std::fprintf(stderr, "peak-rss-kb %ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
