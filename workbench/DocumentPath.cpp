/*
 * Reduces a path to a comparable key and compares two paths by their keys.
 */
#include "workbench/DocumentPath.h"

#include <QDir>
#include <QFileInfo>

namespace tempa {

QString CDocumentPath::Key(const QString& path) {
    if (path.isEmpty()) return QString();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a missing file; the fallback leaves links unresolved.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool CDocumentPath::Same(const QString& a, const QString& b) {
    const QString key = Key(a);
    return !key.isEmpty() && key == Key(b);
}

}  // namespace tempa
