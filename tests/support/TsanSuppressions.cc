// Thread-sanitizer suppressions for the toolkit's own uninstrumented libraries (GTK, GLib, Pango,
// fontconfig), whose internal threads the sanitizer cannot follow. Add this file to the SOURCES
// of a test program that opens windows and is labelled transfer; our own code stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libgio-2.0.so\n"
           "race:libfontconfig.so\n"
           "race:libpango\n"
           "race:libcairo.so\n"
           "race:libgtk-3.so\n"
           "race:libgdk-3.so\n"
           "race:libatk\n"
           "race:libdbus\n"
           "race:libharfbuzz\n"
           "called_from_lib:libfontconfig.so\n"
           "deadlock:libglib-2.0.so\n"
           "mutex:libglib-2.0.so\n";
}
