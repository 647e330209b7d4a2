#pragma once
// COtherInfoView: the "其它" tab of the output bar, an empty list that nothing fills.

#include <QListWidget>

namespace tempa {

class COtherInfoView : public QListWidget {
    Q_OBJECT
  public:
    explicit COtherInfoView(QWidget* parent = nullptr) : QListWidget(parent) {}
};

}  // namespace tempa
