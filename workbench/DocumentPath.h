#pragma once
// CDocumentPath: how the workbench tells whether two paths name one file. The key is the
// canonical path (links and "." / ".." resolved) when the file exists, else the absolute,
// cleaned path. Keys compare exactly, so two files whose names differ only in case are
// two files wherever the file system keeps them apart.

#include <QString>

namespace tempa {

class CDocumentPath {
  public:
    // The key of path; "" for an empty path.
    static QString Key(const QString& path);
    // Whether a and b name the same file (two empty paths do not).
    static bool Same(const QString& a, const QString& b);
};

}  // namespace tempa
