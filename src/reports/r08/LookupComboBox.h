#pragma once

#include <QComboBox>
#include <QVariant>

namespace data {
class DataSet;
}

namespace r08 {

// A drop-down list over the rows of a data set: each row shows one field and stands
// for the value of a key field. It tells when its list closes (closedUp), once the
// choice made in the list, if any, has taken effect; a choice made with the keys
// while the list is closed changes the value without closing anything.
class LookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget *parent);

    // One item per row of the data set, first to last; no item is chosen. The data
    // set is read now and not kept.
    void setList(data::DataSet &list, const QString &keyField, const QString &listField);
    // The key of the chosen row; null when nothing is chosen.
    QVariant keyValue() const;
    // Chooses the row with that key, or nothing when no row has it.
    void setKeyValue(const QVariant &key);

    void hidePopup() override;

Q_SIGNALS:
    void closedUp();
};

} // namespace r08
