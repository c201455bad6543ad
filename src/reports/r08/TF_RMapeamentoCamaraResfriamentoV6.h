#pragma once

#include <QDialog>

// The window of the report "R08 - Mapeamento de Câmaras de Resfriamento". The module
// creates one per request of the host, owned by the module's application window, and
// shows it modally (exec) or not (show).
class TF_RMapeamentoCamaraResfriamentoV6 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_RMapeamentoCamaraResfriamentoV6(QWidget *owner);
};
