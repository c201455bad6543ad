#include "LookupComboBox.h"

#include "data/DataSet.h"

#include <QMetaObject>

namespace r08 {

LookupComboBox::LookupComboBox(QWidget *parent) : QComboBox(parent) {}

void LookupComboBox::setList(data::DataSet &list, const QString &keyField, const QString &listField)
{
    const QSignalBlocker blocker(this);
    clear();
    for (list.first(); !list.eof(); list.next())
        addItem(list.value(listField).toString(), list.value(keyField));
    setCurrentIndex(-1);
}

QVariant LookupComboBox::keyValue() const
{
    return currentIndex() < 0 ? QVariant() : currentData();
}

void LookupComboBox::setKeyValue(const QVariant &key)
{
    for (int i = 0; i < count(); ++i) {
        if (itemData(i) == key) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

void LookupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // The list hides itself before the row picked in it becomes the current one:
    // tell of the close-up once that has happened.
    QMetaObject::invokeMethod(this, &LookupComboBox::closedUp, Qt::QueuedConnection);
}

} // namespace r08
