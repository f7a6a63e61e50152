#pragma once

class Form1;
class Module1;

// The program's shared state and its windows, each of which exists at most once. Asking for a
// window that does not exist creates it, hidden; only showing it makes it visible.
class Windows {
public:
    static Module1& module();
    static Form1& form1();

    // Destroys every window and starts the shared state afresh (tests start from here).
    static void reset();
};
