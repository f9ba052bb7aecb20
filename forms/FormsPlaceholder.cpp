// Keeps the library non-empty until its windows land.
namespace forms_detail { int placeholder = 0; }
