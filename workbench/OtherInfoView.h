#pragma once
// COtherInfoView: the "其它" tab of the output bar. It shows the zone graph's witness
// traces of the last check (CTraceView).

#include "workbench/TraceView.h"

namespace tempa {

class COtherInfoView : public CTraceView {
    Q_OBJECT
  public:
    explicit COtherInfoView(QWidget* parent = nullptr) : CTraceView(parent) {}
};

}  // namespace tempa
