#pragma once
// CRecentFiles: the recent-file list ("最近文件") kept in the settings group
// "Recent File List" as "File1".."File<capacity>", newest first. It needs no window: the
// main window shows Files() and rebuilds its menu items on Changed.

#include <QObject>
#include <QStringList>

namespace tempa {

class CRecentFiles : public QObject {
    Q_OBJECT
  public:
    // Reads the list from the application's settings (at most capacity entries).
    explicit CRecentFiles(int capacity, QObject* parent = nullptr);

    const QStringList& Files() const { return m_files; }
    int Capacity() const { return m_capacity; }
    // Puts path first (an entry naming the same file, by canonical path when the file
    // exists, leaves its old place), drops the oldest beyond the capacity, stores the
    // list and reports Changed. An empty path changes nothing.
    void Add(const QString& path);
    // Removes entry index (0-based; out of range: nothing), stores, reports Changed.
    void Remove(int index);

  Q_SIGNALS:
    void Changed();

  private:
    void Store();

    int m_capacity;
    QStringList m_files;
};

}  // namespace tempa
