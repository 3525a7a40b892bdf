// The program's entry point: startup on the GTK desktop shell, and nothing else.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/run.hpp"
#include "shell/gtk/gtk_shell.hpp"

int main() {
    const int status = tarvenol::run(&tarvenol::gtk::GtkShell::create);
    // The reminder scheduler thread is never joined: the process ends around it, without running
    // the destructors of objects it may still be using.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
