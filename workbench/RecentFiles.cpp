/*
 * Holds the recent paths in memory and mirrors them to numbered settings entries. The constructor
 * loads the list without a signal; later changes go through Store, which writes all the slots and
 * then emits Changed, so listeners find memory and settings already updated.
 */
#include "workbench/RecentFiles.h"

#include <QSettings>

#include "workbench/DocumentPath.h"

namespace tempa {

namespace {

constexpr const char* kGroup = "Recent File List";

QString Key(int index) {
    // Slots count from 1 in the settings and from 0 in the list: index 0 is "File1".
    return QStringLiteral("File%1").arg(index + 1);
}

}  // namespace

CRecentFiles::CRecentFiles(int capacity, QObject* parent) : QObject(parent), m_capacity(capacity) {
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kGroup));
    for (int i = 0; i < m_capacity; ++i) {
        const QString path = settings.value(Key(i)).toString();
        // Empty slots are skipped, so a gap in the settings closes up in the list.
        if (!path.isEmpty()) m_files << path;
    }
}

void CRecentFiles::Add(const QString& path) {
    if (path.isEmpty()) return;
    const QString key = CDocumentPath::Key(path);
    // Removing the equal entry before prepending makes a repeated Add move the file to the front
    // instead of listing it twice.
    m_files.removeIf([&key](const QString& f) { return CDocumentPath::Key(f) == key; });
    m_files.prepend(path);
    while (m_files.size() > m_capacity) m_files.removeLast();
    Store();
}

void CRecentFiles::Remove(int index) {
    if (index < 0 || index >= m_files.size()) return;
    m_files.removeAt(index);
    Store();
}

void CRecentFiles::Store() {
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kGroup));
    // Runs to the capacity, not the list size, to erase slots that fell free: with capacity 4 and
    // two files, File1 and File2 are written, File3 and File4 removed.
    for (int i = 0; i < m_capacity; ++i) {
        if (i < m_files.size())
            settings.setValue(Key(i), m_files[i]);
        else
            settings.remove(Key(i));
    }
    Q_EMIT Changed();
}

}  // namespace tempa
