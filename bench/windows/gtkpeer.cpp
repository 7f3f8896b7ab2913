// The peer of bench_windows: the same work done with GTK 3, in a process of its own so that its
// resident memory is its own. It takes one command a line on stdin and answers one line on
// stdout:
//     open             a window of 200 entries (the first empty, the others "Value n") is made,
//                      shown and painted once, and the X server has the pixels:
//                      "opened MICROSECONDS RESIDENT_KB X Y WIDTH HEIGHT" (the first entry's
//                      middle on the screen, and its size)
//     type COUNT       the first entry is emptied and waits with the keyboard focus: "ready"; once
//                      COUNT characters have reached it and it has been painted with them, and the
//                      X server has the pixels: "typed LENGTH"
//     close            the window goes: "closed"
//     quit             the peer ends
// The display is the one DISPLAY names.
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int fieldCount = 200, columns = 8;

GtkWidget* window = nullptr;
GtkWidget* first = nullptr;
bool windowDrawn = false;
bool entryDrawn = false;
long wanted = -1;  // the length the first entry is waiting for while typing

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

gboolean afterWindowDraw(GtkWidget*, cairo_t*, gpointer)
{
    windowDrawn = true;
    return FALSE;
}

gboolean afterEntryDraw(GtkWidget*, cairo_t*, gpointer)
{
    if (wanted >= 0 && gtk_entry_get_text_length(GTK_ENTRY(first)) >= wanted)
        entryDrawn = true;
    return FALSE;
}

void answer(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Runs the main loop until nothing is left to do now.
void settle()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

void open()
{
    auto start = std::chrono::steady_clock::now();
    windowDrawn = false;
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Entries");
    gtk_window_move(GTK_WINDOW(window), 960, 0);  // beside the other side's window
    GtkWidget* grid = gtk_grid_new();
    for (int i = 0; i < fieldCount; ++i) {
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 12);
        if (i > 0)
            gtk_entry_set_text(GTK_ENTRY(entry), ("Value " + std::to_string(i + 1)).c_str());
        else
            first = entry;
        gtk_grid_attach(GTK_GRID(grid), entry, i % columns, i / columns, 1, 1);
    }
    gtk_container_add(GTK_CONTAINER(window), grid);
    g_signal_connect_after(window, "draw", G_CALLBACK(afterWindowDraw), nullptr);
    g_signal_connect_after(first, "draw", G_CALLBACK(afterEntryDraw), nullptr);
    gtk_widget_show_all(window);
    // The draw handler runs inside the paint; the iteration that ran it ends the paint, which
    // puts the pixels into the X window.
    while (!windowDrawn)
        gtk_main_iteration_do(TRUE);
    gdk_display_sync(gdk_display_get_default());
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    long kb = residentKb();
    settle();
    int x = 0, y = 0;
    GtkAllocation a;
    gtk_widget_get_allocation(first, &a);
    gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
    answer("opened " + std::to_string(long(us)) + " " + std::to_string(kb) + " " + std::to_string(x + a.x + a.width / 2) +
           " " + std::to_string(y + a.y + a.height / 2) + " " + std::to_string(a.width) + " " + std::to_string(a.height));
}

void type(long count)
{
    // The click that gave the focus has reached the entry.
    for (int i = 0; i < 2000 && !(gtk_widget_is_focus(first) && gtk_window_is_active(GTK_WINDOW(window))); ++i) {
        settle();
        g_usleep(1000);
    }
    gtk_entry_set_text(GTK_ENTRY(first), "");
    settle();
    entryDrawn = false;
    wanted = count;
    answer(gtk_widget_is_focus(first) ? "ready" : "not focused");
    while (!entryDrawn)
        gtk_main_iteration_do(TRUE);
    gdk_display_sync(gdk_display_get_default());
    wanted = -1;
    answer("typed " + std::to_string(gtk_entry_get_text_length(GTK_ENTRY(first))));
}

void close()
{
    gtk_widget_destroy(window);
    window = first = nullptr;
    settle();
    gdk_display_sync(gdk_display_get_default());
    settle();
    answer("closed");
}

}  // namespace

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv)) {
        answer("no display");
        return 1;
    }
    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "open", 4) == 0)
            open();
        else if (std::strncmp(line, "type ", 5) == 0)
            type(std::atol(line + 5));
        else if (std::strncmp(line, "close", 5) == 0)
            close();
        else if (std::strncmp(line, "quit", 4) == 0)
            break;
        else
            answer("unknown command");
    }
    return 0;
}
