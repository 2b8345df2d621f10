#ifndef WINDOWSFONTSUBSTITUTES_H
#define WINDOWSFONTSUBSTITUTES_H

// The forms' rich texts ask for "MS Shell Dlg 2", a name that Windows keeps
// only in its list of font substitutes: GDI draws it with the font that list
// names (Tahoma), but Qt, which looks names up among the families GDI
// enumerates, does not find it and falls back to another face. This tells
// Qt what Windows itself would draw.
namespace WindowsFontSubstitutes {

// Call once a QApplication exists; does nothing off Windows.
void install();

} // namespace WindowsFontSubstitutes

#endif
