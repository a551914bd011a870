// POSIX side of the watch of a running game: a child's process can be asked about; job objects,
// window lists and the foreground hand-off are Windows things and answer "not supported".
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"

bool process_running(ProcessHandle process, uint32_t* os_error) {
    if (!process.handle) {
        if (os_error) *os_error = PLAT_NOT_SUPPORTED;
        return false;
    }
    pid_t pid = (pid_t)(intptr_t)process.handle;
    // A child that has ended stays a zombie until reaped: ask waitpid without reaping it.
    siginfo_t info;
    memset(&info, 0, sizeof info);
    if (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return kill(pid, 0) == 0;
    return info.si_pid == 0;
}

uint32_t process_id_of(ProcessHandle process, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return 0;
}

uint32_t current_process_id() {
    return (uint32_t)getpid();
}

bool process_id_in_job(uint32_t, JobHandle, bool* in_job, uint32_t* os_error) {
    *in_job = false;
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

Window window_foreground() {
    Window w = {nullptr};
    return w;
}

bool window_facts(Window, WindowFacts* out, uint32_t* os_error) {
    memset(out, 0, sizeof *out);
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

int window_list(WindowListVisitor, void*, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return -1;
}

bool window_give_foreground(Window, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

void window_show_again(Window) {}

bool window_take_foreground(Window, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}
