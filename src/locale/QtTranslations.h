#pragma once

#include <memory>

class QTranslator;

namespace locale {

// Qt's own texts (message-box buttons, the print and file dialogs, the text boxes'
// menus) in Brazilian Portuguese, from the system's Qt translations, installed on the
// application object for as long as this lives (a module lets it go before it is
// unloaded). Translators installed before it, a host's, stay installed. Without the
// system's file Qt's texts stay in English. An application object must exist first.
class QtTranslations
{
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    bool isInstalled() const { return m_installed; }

private:
    std::unique_ptr<QTranslator> m_translator;
    bool m_installed = false;
};

} // namespace locale
