#pragma once

class QWidget;
class Form1;
class Form2;
class FileDialog;
class Module1;

// The program's shared state and its windows, each of which exists at most once. Asking for a
// window that does not exist creates it, hidden; only showing it makes it visible.
class Windows {
  public:
    static Module1& module();

    static Form1& form1();
    static Form2& form2();
    static FileDialog& dialog();   // the open dialog
    static FileDialog& Dialog1();  // the save dialog

    // The window if it exists now, else null; never creates one.
    static Form2* existingForm2();
    static FileDialog* existingDialog();
    static FileDialog* existingDialog1();

    // Shows a window, creating it first when needed; a shown one comes to the front.
    static void show(QWidget& window);

    // Destroys every window and starts the shared state afresh (tests start from here).
    static void reset();
};
