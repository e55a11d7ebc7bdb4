#pragma once
#include <QWidget>

// The card writer window. (Skeleton: completed with the card writer.)
class Main : public QWidget
{
    Q_OBJECT
public:
    explicit Main(QWidget *parent = nullptr);
    ~Main() override;
};
