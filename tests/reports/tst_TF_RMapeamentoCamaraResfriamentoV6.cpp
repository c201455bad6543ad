// The R08 window with real widgets on a small plant day: what it shows, how its
// filter boxes, lookups and line list behave, and what its preview and print command
// does with the command core's answer.
#include "KeyWhileBusy.h"
#include "ModalAnswerer.h"
#include "PdfTools.h"
#include "R08Fixture.h"
#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "ThreadCount.h"
#include "base/Error.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "forms/TCF_Preview7.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "reports/r08/LookupComboBox.h"
#include "reports/r08/MaskedDateEdit.h"
#include "reports/r08/R08Command.h"
#include "reports/r08/R08Pesquisas.h"
#include "reports/r08/R08Report.h"
#include "reports/r08/TF_RMapeamentoCamaraResfriamentoV6.h"
#include "session/RotinasBanco.h"
#include "session/TGlobal_Library.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <utility>

namespace {

const QString kSemDados = QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! ");
const QString kSemData = QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. ");
const QString kInformeAData = QStringLiteral("Atenção! Informe a Data do Abate. ");

// What the lookup dialog was given and what the scratch table held when it opened.
struct Pesquisa
{
    QString sql;
    QStringList chave;  // the values under the lookup's key
    QStringList linhas; // the first data column of the rows the dialog shows
};

QStringList ordenadas(QStringList l)
{
    l.sort();
    return l;
}

// Counts the paint events of the window it watches.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(int &count) : m_count(count) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int &m_count;
};

} // namespace

class tst_TF_RMapeamentoCamaraResfriamentoV6 : public QObject
{
    Q_OBJECT

private:
    using Janela = TF_RMapeamentoCamaraResfriamentoV6;

    data::Connection &conexao() const { return *m_library->DBXConnection; }

    // The values under one scratch key of the window's session, sorted.
    QStringList chave(int c) const
    {
        data::Query q(conexao());
        q.setSql(QStringLiteral("SELECT COALESCE(CAST(numero AS VARCHAR(20)), caracter) v FROM voran.clausula_in "
                                "WHERE chave = :c"));
        q.setParam(QStringLiteral("c"), c);
        data::DataSet ds = q.open();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.value(QStringLiteral("v")).toString();
        return ordenadas(out);
    }

    QTableView *grade() const { return m_pesquisa->findChild<QTableView *>(); }

    // The first data column of each row the lookup dialog shows.
    QStringList linhasDaGrade() const
    {
        QStringList out;
        const QAbstractItemModel *m = grade()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 1).data().toString();
        return out;
    }

    // Double-clicks the row whose first data column holds the value: the dialog
    // ticks it and confirms.
    void escolhe(const QString &valor) const
    {
        const int row = int(linhasDaGrade().indexOf(valor));
        QVERIFY2(row >= 0, qPrintable(valor));
        const QRect cell = grade()->visualRect(grade()->model()->index(row, 1));
        QTest::mouseDClick(grade()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Runs a lookup the way the user starts it, records what the dialog received and
    // answers it with the given action (nothing: cancel).
    Pesquisa pesquisa(const std::function<void()> &inicia, int chaveDaPesquisa,
                      const std::function<void()> &responde = {})
    {
        Pesquisa vista;
        ModalAnswerer answerer;
        answerer.setDialogHandler([&](QDialog *dialog) {
            // Whatever a failed check leaves undone, the dialog closes.
            const auto fecha = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            QCOMPARE(dialog, static_cast<QDialog *>(m_pesquisa.get()));
            vista.sql = m_pesquisa->parametrosPesquisa.Sql;
            QVERIFY(m_pesquisa->parametrosPesquisa.utilizaMultiplasSelecao);
            vista.chave = chave(chaveDaPesquisa);
            vista.linhas = linhasDaGrade();
            if (responde)
                responde();
        });
        inicia();
        [&] { QCOMPARE(answerer.texts(), QStringList()); }(); // no message box on the way
        return vista;
    }

    void clica(QToolButton *button) const { QTest::mouseClick(button, Qt::LeftButton); }

    // Closes each preview the commands open, counting them.
    static void contaVisualizacoes(ModalAnswerer &answerer, int &previews)
    {
        answerer.setDialogHandler([&previews](QDialog *d) {
            ++previews;
            d->close();
        });
    }

    // The window active again once a message box has gone, as the window manager
    // makes it (the offscreen platform leaves no window active).
    void reativa() const
    {
        m_janela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
    }

    // Types a text into a box, replacing what it held, and leaves the focus there.
    void digita(QPlainTextEdit *edt, const QString &texto) const
    {
        edt->setFocus();
        edt->setPlainText(texto);
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<session::TGlobal_Library> m_library;
    std::unique_ptr<TF_PesquisaGlobal7Report> m_pesquisa;
    std::unique_ptr<Janela> m_janela;

private Q_SLOTS:
    void initTestCase()
    {
        useTestSettings();
        m_db = std::make_unique<TestDatabase>();
        R08Fixture::cria(*m_db);
        // More chambers opened that day, so that the chamber lookup has a choice:
        // 12, the quarantine chamber 7, the inactive 9 and company 2's 21.
        m_db->insert(QStringLiteral("voran_pec.historico_abertura_camara"),
                     {QStringLiteral("id_historico_abertura_camara"), QStringLiteral("id_camara"),
                      QStringLiteral("data_abate"), QStringLiteral("maturacao")},
                     {{2, 2, R08Fixture::dia(), 0}, {3, 3, R08Fixture::dia(), 0}, {4, 4, R08Fixture::dia(), 0},
                      {5, 5, R08Fixture::dia(), 0}});
    }

    // The window as the host opens it: a session of company 1, the module's lookup
    // dialog, shown.
    void init()
    {
        m_library = std::make_unique<session::TGlobal_Library>();
        data::Connection &c = conexao();
        c.setDatabase(m_db->database());
        c.setUserName(m_db->userName());
        c.setPassword(m_db->password());
        c.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        c.open();
        m_pesquisa = std::make_unique<TF_PesquisaGlobal7Report>(c);
        m_janela = std::make_unique<Janela>(nullptr, c, *m_pesquisa);
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
    }

    void cleanup()
    {
        m_janela.reset();
        m_pesquisa.reset();
        m_library.reset();
    }

    void exibicaoDaJanela()
    {
        Janela &w = *m_janela;
        QCOMPARE(w.windowTitle(), QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
        QCOMPARE(w.size(), QSize(508, 435));
        QCOMPARE(w.cxDateEditDataAbate->date(), QDate::currentDate());

        // The session company's line first; the window stands on it and holds its
        // company's settings.
        QCOMPARE(w.DBLookupComboBoxLinha->count(), 2);
        QCOMPARE(w.DBLookupComboBoxLinha->itemText(0), QStringLiteral("Abate Bovinos"));
        QCOMPARE(w.DBLookupComboBoxLinha->itemText(1), QStringLiteral("Abate Dois"));
        QCOMPARE(w.DBLookupComboBoxLinha->keyValue().toDouble(), 10.0);
        QCOMPARE(w.comando().campos().ImprimiDataEmissao, true);
        QCOMPARE(w.comando().campos().considerar_carcaca_A_AB, 1);

        for (QPlainTextEdit *edt : {w.edtDestinos, w.edtLote, w.edtCamara}) {
            QCOMPARE(edt->toPlainText(), QString());
            QCOMPARE(edt->size(), QSize(81, 72));
            QCOMPARE(edt->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        }
        for (QLabel *side : {w.lblDestinos, w.txtLote, w.txtCamara}) {
            QCOMPARE(side->text(), QStringLiteral("<Todas>"));
            QVERIFY(side->font().bold());
            QCOMPARE(side->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        }
        QCOMPARE(w.lblLinha->text(), QStringLiteral("Linha Produção"));
        QCOMPARE(w.lblDataAbate->text(), QStringLiteral("Data do Abate"));
        QCOMPARE(w.lblHabilitacao->text(), QStringLiteral("Habilitação"));
        QCOMPARE(w.lblLote->text(), QStringLiteral("Lote"));
        QCOMPARE(w.lblCamara->text(), QStringLiteral("Câmara"));
        QCOMPARE(w.chkExibirConformePara->text(), QStringLiteral("Exibir Conforme Para"));
        QCOMPARE(w.chkExibirAssinatura->text(), QStringLiteral("Exibir Assinaturas"));
        QCOMPARE(w.chkIncluirCamaraSequestro->text(), QStringLiteral("Incluir Câmaras Sequestro"));
        QCOMPARE(w.chkIncluirMapa->text(), QStringLiteral("Incluir &Mapa das Câmaras"));
        QVERIFY(w.chkExibirConformePara->isChecked());
        QVERIFY(!w.chkExibirAssinatura->isChecked());
        QVERIFY(!w.chkIncluirCamaraSequestro->isChecked());
        QVERIFY(!w.chkIncluirMapa->isChecked());

        // Tab visits the controls in their order; the lookup buttons never take the focus.
        const QList<QWidget *> ordem{w.DBLookupComboBoxLinha, w.cxDateEditDataAbate,   w.edtDestinos,
                                     w.edtLote,               w.edtCamara,             w.chkExibirConformePara,
                                     w.chkExibirAssinatura,   w.chkIncluirCamaraSequestro, w.chkIncluirMapa};
        w.DBLookupComboBoxLinha->setFocus();
        for (int i = 1; i < ordem.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), ordem.at(i));
        }
        for (QToolButton *b : {w.b_pesquisaDestino, w.btnLote, w.btnCamara})
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }

    // What the date editor holds for a typed text, and what leaving it with Tab says:
    // a complete text that is no real date is refused by name and keeps the focus;
    // an empty or half-typed one is simply no date.
    void editorDeData_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("warning");

        QTest::newRow("whole date") << "05032024" << QDate(2024, 3, 5) << "";
        QTest::newRow("leap day") << "29022024" << QDate(2024, 2, 29) << "";
        QTest::newRow("no such day") << "31022026" << QDate() << "'31/02/2026' não é uma data válida";
        QTest::newRow("29 February of a common year") << "29022023" << QDate() << "'29/02/2023' não é uma data válida";
        QTest::newRow("no such month") << "01132024" << QDate() << "'01/13/2024' não é uma data válida";
        QTest::newRow("zeros") << "00000000" << QDate() << "'00/00/0000' não é uma data válida";
        QTest::newRow("half typed") << "1512" << QDate() << "";
        QTest::newRow("empty") << "" << QDate() << "";
        QTest::newRow("letters refused by the mask") << "ab05032024" << QDate(2024, 3, 5) << "";
    }

    void editorDeData()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, warning);
        r08::MaskedDateEdit *editor = m_janela->cxDateEditDataAbate;
        editor->setFocus();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(editor->date(), QDate());
        editor->setCursorPosition(0);
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->date(), date);

        ModalAnswerer answerer;
        QTest::keyClick(editor, Qt::Key_Tab);
        if (warning.isEmpty()) {
            QCOMPARE(answerer.texts(), QStringList());
            QCOMPARE(QApplication::focusWidget(), m_janela->edtDestinos);
            return;
        }
        QCOMPARE(answerer.texts(), QStringList{warning});
        QCOMPARE(answerer.icons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
        reativa();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
        QCOMPARE(editor->selectedText(), editor->text());
        // Put right, the date lets the user go on.
        QTest::keyClicks(editor, QStringLiteral("05032024"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(QApplication::focusWidget(), m_janela->edtDestinos);
    }

    // However the user leaves an editor holding an impossible date, the warning is
    // all that happens: no lookup opens, no scratch key is refilled, no command runs.
    void dataImpossivelNaoExecutaNada_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("click in the lot box") << "click edtLote";
        QTest::newRow("preview button") << "B_Visualiza";
        QTest::newRow("print button") << "B_Imprime";
        QTest::newRow("lot lookup button") << "btnLote";
        QTest::newRow("chamber lookup button") << "btnCamara";
        QTest::newRow("destination lookup button") << "b_pesquisaDestino";
    }

    void dataImpossivelNaoExecutaNada()
    {
        QFETCH(QString, leaving);
        Janela &w = *m_janela;
        for (const int c : {1, 3, 4}) {
            session::LimpaClausulaIn(conexao(), c);
            session::InsereClausulaIn(conexao(), c, 99);
        }
        digita(w.edtLote, QStringLiteral("1"));
        digita(w.edtCamara, QStringLiteral("3"));
        r08::MaskedDateEdit *editor = w.cxDateEditDataAbate;
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("31022026"));

        ModalAnswerer answerer;
        int dialogs = 0;
        answerer.setDialogHandler([&](QDialog *d) {
            ++dialogs;
            d->reject();
        });
        if (leaving == QLatin1String("Enter"))
            QTest::keyClick(editor, Qt::Key_Return);
        else if (leaving == QLatin1String("click edtLote"))
            QTest::mouseClick(w.edtLote->viewport(), Qt::LeftButton);
        else
            clica(w.findChild<QToolButton *>(leaving));
        QCOMPARE(answerer.texts(), QStringList{QStringLiteral("'31/02/2026' não é uma data válida")});
        QCOMPARE(dialogs, 0);
        reativa();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
        for (const int c : {1, 3, 4})
            QCOMPARE(chave(c), QStringList{QStringLiteral("99")});
    }

    // Leaving a box sets its side label: what an empty box means, or nothing.
    void rotulosLaterais_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");

        QTest::newRow("destinations empty") << "edtDestinos" << "" << "<Todas>";
        QTest::newRow("destinations blanks and line breaks") << "edtDestinos" << " \n\t\n " << "<Todas>";
        QTest::newRow("destinations with a value") << "edtDestinos" << "UE" << "";
        QTest::newRow("lots empty") << "edtLote" << "" << "<Todos>";
        QTest::newRow("lots blanks") << "edtLote" << "\n  \n" << "<Todos>";
        QTest::newRow("lots with a value") << "edtLote" << "\n 2\n" << "";
        QTest::newRow("chambers empty") << "edtCamara" << "" << "<Todas>";
        QTest::newRow("chambers with a value") << "edtCamara" << "3" << "";
    }

    void rotulosLaterais()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, label);
        Janela &w = *m_janela;
        auto *edt = w.findChild<QPlainTextEdit *>(box);
        QLabel *side = edt == w.edtDestinos ? w.lblDestinos : edt == w.edtLote ? w.txtLote : w.txtCamara;
        digita(edt, QStringLiteral("x"));
        QTest::keyClick(edt, Qt::Key_Tab);
        QCOMPARE(side->text(), QString());
        digita(edt, text);
        QTest::keyClick(edt, Qt::Key_Tab);
        QCOMPARE(side->text(), label);
    }

    // Several values typed by hand: Ctrl+Enter starts a new line in each filter box,
    // pasted lines stay lines, and Enter still moves on.
    void variosValoresDigitadosAMao()
    {
        Janela &w = *m_janela;
        const QList<QPair<QPlainTextEdit *, QWidget *>> boxes{{w.edtDestinos, w.edtLote},
                                                              {w.edtLote, w.edtCamara},
                                                              {w.edtCamara, w.chkExibirConformePara}};
        for (const auto &[edt, next] : boxes) {
            edt->setFocus();
            QTest::keyClicks(edt, QStringLiteral("3"));
            QTest::keyClick(edt, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(edt, QStringLiteral("4"));
            QTest::keyClick(edt, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
            QApplication::clipboard()->setText(QStringLiteral("5\n6"));
            QTest::keyClick(edt, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edt->toPlainText(), QStringLiteral("3\n4\n5\n6"));
            QTest::keyClick(edt, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // The command reads one value per line.
        w.cxDateEditDataAbate->setDate(QDate(2020, 1, 1));
        ModalAnswerer answerer;
        clica(w.B_Visualiza);
        QCOMPARE(answerer.texts(), QStringList{kSemDados});
        for (const int c : {1, 3, 4})
            QCOMPARE(chave(c), QStringList({"3", "4", "5", "6"}));
    }

    // F3 in a box runs its lookup whatever the shift state; other keys do not.
    void f3AbreAPesquisa_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("statementPiece");

        QTest::newRow("destinations") << "edtDestinos" << int(Qt::NoModifier) << "voran_pec.destino_abate d";
        QTest::newRow("destinations, Shift") << "edtDestinos" << int(Qt::ShiftModifier) << "voran_pec.destino_abate d";
        QTest::newRow("lots, Ctrl") << "edtLote" << int(Qt::ControlModifier) << "voran_pec.lote_abate l";
        QTest::newRow("chambers, Ctrl+Shift")
            << "edtCamara" << int(Qt::ControlModifier | Qt::ShiftModifier) << "VORAN_MAT.CAMARA C";
    }

    void f3AbreAPesquisa()
    {
        QFETCH(QString, box);
        QFETCH(int, modifiers);
        QFETCH(QString, statementPiece);
        auto *edt = m_janela->findChild<QPlainTextEdit *>(box);
        edt->setFocus();
        int aberturas = 0;
        const Pesquisa vista = pesquisa(
            [&] {
                QTest::keyClick(edt, Qt::Key_F2, Qt::KeyboardModifiers(modifiers));
                QTest::keyClick(edt, Qt::Key_F3, Qt::KeyboardModifiers(modifiers));
            },
            0, [&] { ++aberturas; });
        QCOMPARE(aberturas, 1);
        QVERIFY2(vista.sql.contains(statementPiece), qPrintable(vista.sql));
    }

    // Each lookup writes its box's values under its key first, so that its list
    // leaves them out; the chosen values become new last lines of the box.
    void pesquisaDeDestino()
    {
        Janela &w = *m_janela;
        digita(w.edtDestinos, QStringLiteral("UE\n\nXX"));
        const Pesquisa vista = pesquisa([&] { clica(w.b_pesquisaDestino); }, 3, [&] { escolhe(QStringLiteral("MI")); });
        QCOMPARE(vista.chave, QStringList({QStringLiteral("UE"), QStringLiteral("XX")}));
        // Product destinations only, by priority, without those in the box.
        QCOMPARE(vista.linhas, QStringList({QStringLiteral("CN"), QStringLiteral("MI")}));
        QCOMPARE(w.edtDestinos->toPlainText(), QStringLiteral("UE\n\nXX\nMI"));
        QCOMPARE(w.focusWidget(), w.edtDestinos);
        QCOMPARE(w.lblDestinos->text(), QString());
    }

    void pesquisaDeLote()
    {
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        digita(w.edtLote, QStringLiteral(" 1"));
        // One row left: the dialog opens on it, and OK returns it unticked.
        const Pesquisa vista = pesquisa([&] { clica(w.btnLote); }, 4, [&] {
            QTest::mouseClick(m_pesquisa->findChild<QToolButton *>(QStringLiteral("B_OK")), Qt::LeftButton);
        });
        QCOMPARE(vista.chave, QStringList({QStringLiteral("1")}));
        const QString dia = conexao().dialect().text().literal(R08Fixture::dia());
        QVERIFY2(vista.sql.contains(QStringLiteral(" and o.codigo_empresa = 1 and l.data = %1 ").arg(dia)),
                 qPrintable(vista.sql));
        QCOMPARE(vista.linhas, QStringList({QStringLiteral("2")}));
        QCOMPARE(w.edtLote->toPlainText(), QStringLiteral(" 1\n2"));
        QCOMPARE(w.txtLote->text(), QString());

        // Company 2's line: its own lot, with the owner and farm unknown.
        w.DBLookupComboBoxLinha->setCurrentIndex(1);
        digita(w.edtLote, QString());
        const Pesquisa outra = pesquisa([&] { clica(w.btnLote); }, 4);
        QVERIFY2(outra.sql.contains(QStringLiteral(" and o.codigo_empresa = 2 ")), qPrintable(outra.sql));
        QCOMPARE(outra.linhas, QStringList({QStringLiteral("1")}));
        QCOMPARE(w.edtLote->toPlainText(), QString()); // cancelled: the box is as it was
    }

    void pesquisaDeLoteSemData_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("empty editor") << QDate();
        QTest::newRow("the zero day") << QDate(1899, 12, 30);
    }

    void pesquisaDeLoteSemData()
    {
        QFETCH(QDate, date);
        Janela &w = *m_janela;
        session::LimpaClausulaIn(conexao(), 4);
        session::InsereClausulaIn(conexao(), 4, 99);
        w.cxDateEditDataAbate->setDate(date);
        digita(w.edtLote, QStringLiteral("1"));
        ModalAnswerer answerer;
        int dialogs = 0;
        answerer.setDialogHandler([&](QDialog *d) {
            ++dialogs;
            d->reject();
        });
        clica(w.btnLote);
        QCOMPARE(answerer.texts(), QStringList{kSemData});
        QCOMPARE(answerer.icons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
        QCOMPARE(dialogs, 0);
        QCOMPARE(chave(4), QStringList({QStringLiteral("99")}));
    }

    void pesquisaDeCamara_data()
    {
        QTest::addColumn<bool>("quarantine");
        QTest::addColumn<QString>("typeClause");
        QTest::addColumn<QStringList>("listed");

        QTest::newRow("ordinary chambers") << false << "AND C.TIPO_CAMARA = 'C'" << QStringList{"3"};
        QTest::newRow("with quarantine") << true << "AND C.TIPO_CAMARA IN ('C', 'S')" << QStringList{"3", "7"};
    }

    void pesquisaDeCamara()
    {
        QFETCH(bool, quarantine);
        QFETCH(QString, typeClause);
        QFETCH(QStringList, listed);
        Janela &w = *m_janela;
        w.chkIncluirCamaraSequestro->setChecked(quarantine);
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        digita(w.edtCamara, QStringLiteral("12"));
        // Company 1's active chambers opened that day, without 12 which is in the box.
        const Pesquisa vista = pesquisa([&] { clica(w.btnCamara); }, 1, [&] { escolhe(listed.last()); });
        QCOMPARE(vista.chave, QStringList({QStringLiteral("12")}));
        QVERIFY2(vista.sql.contains(typeClause), qPrintable(vista.sql));
        QVERIFY2(vista.sql.contains(QStringLiteral("AND A.CODIGO_EMPRESA = 1 ")), qPrintable(vista.sql));
        const QString dia = conexao().dialect().text().literal(R08Fixture::dia());
        QVERIFY2(vista.sql.contains(QStringLiteral("H.DATA_ABATE  =  %1)").arg(dia)), qPrintable(vista.sql));
        QCOMPARE(vista.linhas, listed);
        QCOMPARE(w.edtCamara->toPlainText(), QStringLiteral("12\n") + listed.last());
        QCOMPARE(w.txtCamara->text(), QString());
    }

    // A cancelled lookup leaves the box and its label, though the key was refilled;
    // a box line that is not a whole number stops the lookup before the dialog.
    void pesquisasCanceladasOuRecusadas()
    {
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        const Pesquisa vista = pesquisa([&] { clica(w.btnCamara); }, 1);
        QVERIFY(!vista.sql.isEmpty());
        QCOMPARE(w.edtCamara->toPlainText(), QString());
        QCOMPARE(w.txtCamara->text(), QStringLiteral("<Todas>"));

        digita(w.edtCamara, QStringLiteral("3\n12a"));
        ModalAnswerer answerer;
        int dialogs = 0;
        answerer.setDialogHandler([&](QDialog *d) {
            ++dialogs;
            d->reject();
        });
        clica(w.btnCamara);
        QCOMPARE(answerer.texts(), QStringList{"'12a' não é um valor inteiro válido"});
        QCOMPARE(dialogs, 0);
        QCOMPARE(chave(1), QStringList({QStringLiteral("3")}));
    }

    // The lot lookup's statement is handed on as text: the date is written in it as
    // the engine's own date literal, so each day finds its own lots whatever the
    // session's date format; without a company no lot qualifies.
    void instrucaoDoLoteEscreveADataComoData()
    {
        const auto sequencias = [this](std::optional<double> empresa, const QDate &dia) {
            data::Query q(conexao());
            q.setSql(QStringList{QStringLiteral("SELECT T.* FROM ("),
                                 r08::sqlPesquisaLote(conexao().dialect(), empresa, dia), QStringLiteral(") T")});
            data::DataSet ds = q.open();
            QStringList out;
            for (ds.first(); !ds.eof(); ds.next())
                out << ds.value(1).toString();
            return out;
        };
        QCOMPARE(sequencias(1.0, R08Fixture::dia()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(sequencias(1.0, R08Fixture::dia().addDays(1)), QStringList{QStringLiteral("1")});
        QCOMPARE(sequencias(std::nullopt, R08Fixture::dia()), QStringList());
    }

    // Only closing the list reads the emission-date setting again; choosing a line
    // with the keys while the list is closed does not.
    void regraAoEscolherALinha()
    {
        Janela &w = *m_janela;
        r08::LookupComboBox *linha = w.DBLookupComboBoxLinha;
        const r08::R08Campos &campos = w.comando().campos();
        QCOMPARE(campos.ImprimiDataEmissao, true);

        linha->setFocus();
        QTest::keyClick(linha, Qt::Key_Down);
        QCOMPARE(linha->keyValue().toDouble(), 20.0);
        QCoreApplication::processEvents();
        QCOMPARE(campos.ImprimiDataEmissao, true); // still company 1's setting
        QCOMPARE(w.comando().dados().cds_LinhaProducao.value(QStringLiteral("CODIGO_EMPRESA")).toInt(), 2);

        // Opened and closed without a choice: the current line's company is read.
        linha->showPopup();
        QTRY_VERIFY(linha->view()->isVisible());
        QTest::keyClick(linha->view(), Qt::Key_Escape);
        QTRY_COMPARE(campos.ImprimiDataEmissao, false);

        // A choice made in the list.
        linha->showPopup();
        QTRY_VERIFY(linha->view()->isVisible());
        QTest::keyClick(linha->view(), Qt::Key_Up);
        QTest::keyClick(linha->view(), Qt::Key_Return);
        QTRY_COMPARE(campos.ImprimiDataEmissao, true);
        QCOMPARE(linha->keyValue().toDouble(), 10.0);
        QCOMPARE(campos.considerar_carcaca_A_AB, 1); // read only when the window was shown
    }

    // The lot and chamber boxes are read line by line by the command: blank lines
    // skipped, a line that is not a whole number stops it with the conversion error
    // after the destinations' key was refilled.
    void comandoLeOsQuadros_data()
    {
        QTest::addColumn<QString>("lots");
        QTest::addColumn<QString>("chambers");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("lotKey");
        QTest::addColumn<QStringList>("chamberKey");

        const QStringList antes{QStringLiteral("99")};
        QTest::newRow("lot with a trailing blank")
            << "1\n12 " << "" << "'12 ' não é um valor inteiro válido" << QStringList{"1"} << antes;
        QTest::newRow("lot with a letter") << "12a" << "" << "'12a' não é um valor inteiro válido" << QStringList() << antes;
        QTest::newRow("lot 1,2 is one value") << "1,2" << "" << "'1,2' não é um valor inteiro válido" << QStringList() << antes;
        QTest::newRow("chamber with a letter")
            << "" << "3\nx" << "'x' não é um valor inteiro válido" << QStringList() << QStringList{"3"};
        QTest::newRow("leading blank and blank lines")
            << "\n 2\n \n" << "\n12\n" << kSemDados << QStringList{"2"} << QStringList{"12"};
    }

    void comandoLeOsQuadros()
    {
        QFETCH(QString, lots);
        QFETCH(QString, chambers);
        QFETCH(QString, error);
        QFETCH(QStringList, lotKey);
        QFETCH(QStringList, chamberKey);
        Janela &w = *m_janela;
        session::InsereClausulaIn(conexao(), 1, 99);
        // A day without slaughter: a command that runs through finds no data.
        w.cxDateEditDataAbate->setDate(QDate(2020, 1, 1));
        digita(w.edtDestinos, QStringLiteral("CN\n UE "));
        digita(w.edtLote, lots);
        digita(w.edtCamara, chambers);
        ModalAnswerer answerer;
        clica(w.B_Visualiza);
        QCOMPARE(answerer.texts(), QStringList{error});
        QCOMPARE(chave(3), QStringList({QStringLiteral(" UE "), QStringLiteral("CN")}));
        QCOMPARE(chave(4), lotKey);
        QCOMPARE(chave(1), chamberKey);
        QCOMPARE(w.comando().campos().listaProcedenciaFiltro, QStringLiteral("CN,  UE "));

        // The window stays usable: the next command runs.
        digita(w.edtLote, QString());
        digita(w.edtCamara, QString());
        clica(w.B_Imprime);
        QCOMPARE(answerer.texts(), QStringList({error, kSemDados}));
    }

    void mensagemSemMapeamento_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("print");
        QTest::newRow("preview, a day without slaughter") << QDate(2020, 1, 1) << false;
        QTest::newRow("print, a day without slaughter") << QDate(2020, 1, 2) << true;
    }

    void mensagemSemMapeamento()
    {
        QFETCH(QDate, date);
        QFETCH(bool, print);
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(date);
        ModalAnswerer answerer;
        int dialogs = 0;
        answerer.setDialogHandler([&](QDialog *d) {
            ++dialogs;
            d->reject();
        });
        clica(print ? w.B_Imprime : w.B_Visualiza);
        QCOMPARE(answerer.texts(), QStringList{kSemDados});
        QCOMPARE(answerer.icons(), QList<QMessageBox::Icon>{QMessageBox::Information});
        QCOMPARE(dialogs, 0);
    }

    // A missing or half-typed date is not answered with "nothing found": a warning
    // says what is missing, the focus goes back to the date and no statement runs.
    void dataFaltandoAvisaENaoExecutaNada_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::newRow("preview, empty editor") << "" << "B_Visualiza";
        QTest::newRow("print, empty editor") << "" << "B_Imprime";
        QTest::newRow("preview, half typed") << "1512" << "B_Visualiza";
        QTest::newRow("print, the zero day") << "30121899" << "B_Imprime";
    }

    void dataFaltandoAvisaENaoExecutaNada()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        Janela &w = *m_janela;
        r08::MaskedDateEdit *editor = w.cxDateEditDataAbate;
        editor->setDate(QDate());
        editor->setCursorPosition(0);
        QTest::keyClicks(editor, typed);
        digita(w.edtDestinos, QStringLiteral("UE"));
        int statements = 0;
        const QMetaObject::Connection counting =
            connect(&conexao(), &data::Connection::executed, this, [&statements] { ++statements; });
        int dialogs = 0;
        ModalAnswerer answerer;
        answerer.setDialogHandler([&](QDialog *d) {
            ++dialogs;
            d->reject();
        });
        clica(w.findChild<QToolButton *>(button));
        disconnect(counting);
        QCOMPARE(answerer.texts(), QStringList{kInformeAData});
        QCOMPARE(answerer.icons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
        QCOMPARE(statements, 0);
        QCOMPARE(dialogs, 0);
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(editor));
    }

    // Message boxes carry the name the host gives its application; where it gave none,
    // the module's name, never the program's file name.
    void tituloDasMensagens()
    {
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(QDate());
        ModalAnswerer answerer;
        clica(w.B_Visualiza);
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Sistema da Planta"));
        clica(w.B_Visualiza);
        QGuiApplication::setApplicationDisplayName(QString());
        QCOMPARE(answerer.titles(), (QStringList{QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"),
                                      QStringLiteral("Sistema da Planta")}));
    }

    // From the click until the work is done the wait cursor shows; the preview comes
    // with the cursor given back.
    void cursorDeEsperaDuranteOComando()
    {
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        QList<int> during;
        const QMetaObject::Connection reading = connect(&conexao(), &data::Connection::executed, this, [&during] {
            during << (QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
        });
        int previews = 0;
        bool cursorBackInPreview = false;
        ModalAnswerer answerer;
        answerer.setDialogHandler([&](QDialog *d) {
            ++previews;
            cursorBackInPreview = !QApplication::overrideCursor();
            d->close();
        });
        clica(w.B_Visualiza);
        disconnect(reading);
        QVERIFY(!during.isEmpty());
        QCOMPARE(during, QList<int>(during.size(), int(Qt::WaitCursor)));
        QCOMPARE(previews, 1);
        QVERIFY(cursorBackInPreview);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A slow server: past half a second a progress window says what is happening;
    // "Cancelar", or Escape, stops the work with nothing shown, and the window goes
    // on working.
    void progressoECancelar_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("Escape") << true;
    }

    void progressoECancelar()
    {
        QFETCH(bool, escape);
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        QString caption;
        bool cancelled = false;
        const QMetaObject::Connection slow = connect(&conexao(), &data::Connection::executed, this, [&] {
            QThread::msleep(200);
            auto *progress = w.findChild<QWidget *>(QStringLiteral("ProgressoDoRelatorio"));
            if (cancelled || !progress || !progress->isVisible())
                return;
            caption = progress->findChild<QLabel *>(QStringLiteral("lblProgresso"))->text();
            if (escape)
                QTest::keyClick(progress, Qt::Key_Escape);
            else
                QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("btnCancelar")), Qt::LeftButton);
            cancelled = true;
        });
        int previews = 0;
        ModalAnswerer answerer;
        contaVisualizacoes(answerer, previews);
        clica(w.B_Visualiza);
        disconnect(slow);
        QVERIFY(cancelled);
        QVERIFY2(QRegularExpression(QStringLiteral("^Consultando o banco de dados\\.\\.\\.(\\nAguardando a resposta do banco de dados há \\d+ s)?$")).match(caption).hasMatch(),
                 qPrintable(caption));
        QCOMPARE(previews, 0);
        QCOMPARE(answerer.texts(), QStringList());
        QVERIFY(!QApplication::overrideCursor());
        QTRY_VERIFY(!w.findChild<QWidget *>(QStringLiteral("ProgressoDoRelatorio")));

        clica(w.B_Visualiza);
        QCOMPARE(previews, 1);
        QCOMPARE(answerer.texts(), QStringList());
    }

    // A statement held up for good (another session locks what it reads), behind
    // Visualiza or a lookup: the progress window still paints, says what it waits
    // for and since when, and its "Cancelar" stops the statement on the server while
    // the lock still holds; nothing is shown and the window works again at once.
    // Locked on a server either what the master reads or only what the carcass list
    // reads, so that the master ends and the statements sent ahead of the list wait.
    void cancelarParaAInstrucaoEmAndamento_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("legendaInicial");
        QTest::addColumn<QString>("tabelas");
        const QString mestre = QStringLiteral("voran_pec.registro_abate, voran_pec.destino_abate");
        QTest::newRow("Visualiza") << QStringLiteral("B_Visualiza") << QStringLiteral("Consultando o banco de dados...")
                                   << mestre;
        QTest::newRow("Visualiza, instruções enviadas adiante")
            << QStringLiteral("B_Visualiza") << QStringLiteral("Consultando o banco de dados...")
            << QStringLiteral("voran_pec.tipificacao_gado");
        QTest::newRow("pesquisa de destinos") << QStringLiteral("b_pesquisaDestino") << QStringLiteral("Pesquisando...")
                                              << mestre;
    }

    void cancelarParaAInstrucaoEmAndamento()
    {
        QFETCH(QString, botao);
        QFETCH(QString, legendaInicial);
        QFETCH(QString, tabelas);
        Janela &w = *m_janela;
        QToolButton *botaoDaJanela = w.findChild<QToolButton *>(botao);
        QVERIFY(botaoDaJanela);
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        const bool servidor = m_db->engine() == data::Engine::PostgreSQL;
        const std::unique_ptr<data::Connection> outra = m_db->connection();
        const auto executa = [&outra](const QString &sql) {
            data::Query q(*outra);
            q.setSql(sql);
            q.execute();
        };
        // Were the cancel not heard, the lock would go after a while (the server ends
        // the holding session; a file's lock is waited for 5 s) and the statement would
        // end without it.
        if (servidor) {
            executa(QStringLiteral("SET idle_in_transaction_session_timeout = 20000"));
            executa(QStringLiteral("BEGIN"));
            executa(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tabelas));
        } else {
            executa(QStringLiteral("BEGIN EXCLUSIVE"));
        }
        // True when the lock was still held.
        bool travada = true;
        const auto libera = [&] {
            if (!std::exchange(travada, false))
                return false;
            try {
                executa(QStringLiteral("ROLLBACK"));
                return true;
            } catch (const base::Error &) {
                return false; // the server ended the session, and the lock with it
            }
        };
        const auto liberaNoFim = qScopeGuard(libera);

        // Clicks "Cancelar" once the progress window has painted and says how long
        // it has waited.
        QPointer<QWidget> progresso;
        int pinturas = 0;
        QString legenda;
        PaintCounter contador(pinturas);
        QTimer observador;
        connect(&observador, &QTimer::timeout, this, [&] {
            if (!progresso) {
                progresso = w.findChild<QWidget *>(QStringLiteral("ProgressoDoRelatorio"));
                if (progresso)
                    progresso->installEventFilter(&contador);
                return;
            }
            if (pinturas == 0 || !legenda.isEmpty())
                return;
            const QString texto = progresso->findChild<QLabel *>(QStringLiteral("lblProgresso"))->text();
            if (!texto.contains(QStringLiteral("Aguardando")))
                return;
            legenda = texto;
            QTest::mouseClick(progresso->findChild<QPushButton *>(QStringLiteral("btnCancelar")), Qt::LeftButton);
        });
        observador.start(20);
        int janelas = 0;
        ModalAnswerer answerer;
        contaVisualizacoes(answerer, janelas);
        const int threads = threadCount();
        clica(botaoDaJanela);
        observador.stop();
        QCOMPARE(threadCount(), threads);
        QVERIFY2(libera(), "the work stopped while the lock was held");
        QVERIFY(pinturas > 0);
        const QRegularExpression esperada(QRegularExpression::escape(legendaInicial)
                                          + QStringLiteral("\\nAguardando a resposta do banco de dados há \\d+ s"));
        QVERIFY2(esperada.match(legenda).hasMatch(), qPrintable(legenda));
        QCOMPARE(janelas, 0);
        QCOMPARE(answerer.texts(), QStringList());
        QVERIFY(!QApplication::overrideCursor());
        QTRY_VERIFY(!progresso);

        clica(botaoDaJanela);
        QCOMPARE(janelas, 1);
        QCOMPARE(answerer.texts(), QStringList());
    }

    // "Exibir Assinaturas" and "Incluir Câmaras Sequestro" switch their report
    // elements before the master runs, also when it finds nothing.
    void opcoesMudamORelatorioMesmoSemDados()
    {
        Janela &w = *m_janela;
        const r08::R08Report &rel = w.relatorio();
        w.cxDateEditDataAbate->setDate(QDate(2020, 1, 1));
        ModalAnswerer answerer;
        for (const bool marcado : {true, false}) {
            w.chkExibirAssinatura->setChecked(marcado);
            w.chkIncluirCamaraSequestro->setChecked(!marcado);
            clica(w.B_Visualiza);
            QCOMPARE(rel.resumo.ppRegionAssinatura->isVisible(), marcado);
            QCOMPARE(rel.pplblIncluirCamaraSequestro->isVisible(), !marcado);
        }
        QCOMPARE(answerer.texts(), QStringList({kSemDados, kSemDados}));
    }

    // The preview window belongs to the form while it runs and is released after;
    // a second command while it runs is refused without a word.
    void visualizacaoEGuardaDeOcupado()
    {
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        QPointer<TCF_Preview7> preview;
        int previews = 0;
        ModalAnswerer answerer;
        answerer.setDialogHandler([&](QDialog *d) {
            preview = qobject_cast<TCF_Preview7 *>(d);
            QVERIFY(preview);
            ++previews;
            QCOMPARE(preview->parent(), &w);
            QCOMPARE(TCF_Preview7::current(), preview.data());
            w.B_Visualiza->click();
            w.B_Imprime->click();
            d->close();
        });
        clica(w.B_Visualiza);
        QCOMPARE(previews, 1);
        QCOMPARE(answerer.texts(), QStringList());
        QTRY_VERIFY(!preview);
        QCOMPARE(w.comando().dados().cds_Relatorio.recordCount(), 2);
    }

    // Escape pressed while the report's data is read reaches this window only after
    // the read, when an opening preview would block it: no preview is shown, nothing
    // is said, and the next command previews as usual.
    void escapeEnquantoAVisualizacaoEMontada()
    {
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        std::unique_ptr<KeyWhileBusy> key;
        const QMetaObject::Connection reading =
            connect(&conexao(), &data::Connection::executed, this, [&] {
                if (!key)
                    key = std::make_unique<KeyWhileBusy>(w.windowHandle(), Qt::Key_Escape);
            });
        int previews = 0;
        ModalAnswerer answerer;
        contaVisualizacoes(answerer, previews);
        clica(w.B_Visualiza);
        disconnect(reading);
        QVERIFY(key);
        QTRY_VERIFY(key->taken());
        key.reset();
        QCOMPARE(previews, 0);
        QVERIFY(!w.findChild<TCF_Preview7 *>());
        QCOMPARE(answerer.texts(), QStringList());
        QVERIFY(w.isVisible());

        clica(w.B_Visualiza);
        QCOMPARE(previews, 1);
        QCOMPARE(answerer.texts(), QStringList());
    }

    // The print button prints the report through the print dialog: here to a PDF
    // file, as a user may choose. The dialog suggests the report's name in a folder
    // that exists (the user's documents, else the home folder), and then in the folder
    // chosen last; the document carries that name as its title.
    void imprimePeloDialogoDeImpressao()
    {
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        digita(w.edtCamara, QStringLiteral("3"));
        QTemporaryDir dir;
        const QString nome = QStringLiteral("Mapeamento de Câmaras de Resfriamento.pdf");
        const QString path = dir.filePath(QStringLiteral("r08.pdf"));
        const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString pasta = QDir(documentos).exists() ? documentos : QDir::homePath();
        QStringList suggested;
        int dialogs = 0;
        ModalAnswerer answerer;
        answerer.setDialogHandler([&](QDialog *d) {
            const auto fecha = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            ++dialogs;
            QVERIFY(qobject_cast<QPrintDialog *>(d));
            auto *file = d->findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(file);
            suggested << file->text();
            if (dialogs == 1) {
                file->setText(path);
                d->accept();
            }
        });
        clica(w.B_Imprime);
        QCOMPARE(dialogs, 1);
        QCOMPARE(answerer.texts(), QStringList());
        const QString info = pdftools::info(path);
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Mapeamento de Câmaras de Resfriamento\n"))),
                 qPrintable(info));
        const QString texto = pdftools::text(path);
        QVERIFY2(texto.contains(QStringLiteral("3 - Câmara Três")), qPrintable(texto));
        QVERIFY2(!texto.contains(QStringLiteral("Câmara Doze")), qPrintable(texto));
        QCOMPARE(pdftools::outline(path),
                 (QStringList{QStringLiteral("3 - Câmara Três @ 1"), QStringLiteral("Resumo @ 2")}));

        clica(w.B_Imprime);
        QCOMPARE(suggested, (QStringList{QDir(pasta).filePath(nome), QDir(dir.path()).filePath(nome)}));
    }

    // Printing to a file that is the open database, by its path or through a link, is
    // refused with a warning: the database stays as it was and the window open.
    void imprimirSobreOBancoRecusa_data()
    {
        QTest::addColumn<bool>("peloLink");
        QTest::newRow("o próprio banco") << false;
        QTest::newRow("um link para o banco") << true;
    }

    void imprimirSobreOBancoRecusa()
    {
        if (m_db->engine() != data::Engine::SQLite)
            QSKIP("a server's database is no file the print dialog could name");
        QFETCH(bool, peloLink);
        session::setGlobal_Library(m_library.get());
        const auto solta = qScopeGuard([] { session::setGlobal_Library(nullptr); });
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        digita(w.edtCamara, QStringLiteral("3"));
        QTemporaryDir dir;
        QString arquivo = m_db->database();
        if (peloLink) {
            arquivo = dir.filePath(QStringLiteral("relatorio.pdf"));
            QVERIFY(QFile::link(m_db->database(), arquivo));
        }
        QFile banco(m_db->database());
        QVERIFY(banco.open(QIODevice::ReadOnly));
        const QByteArray antes = banco.readAll();
        banco.close();
        ModalAnswerer answerer(QMessageBox::Yes); // the dialog's own "overwrite?" question: yes
        answerer.printToFile(arquivo);
        clica(w.B_Imprime);
        QVERIFY(!answerer.texts().isEmpty());
        QCOMPARE(answerer.texts().constLast(), QStringLiteral("O arquivo %1 é o banco de dados aberto e não pode "
                                                              "receber o relatório. Escolha outro arquivo.")
                                                   .arg(arquivo));
        QVERIFY(banco.open(QIODevice::ReadOnly));
        QVERIFY(banco.readAll() == antes);
        QVERIFY(w.isVisible());
    }

    // "Incluir Mapa das Câmaras" answers to Alt+M, a key that no other control or
    // menu of the window takes.
    void atalhoDoMapa()
    {
        Janela &w = *m_janela;
        QStringList teclas;
        for (const QAbstractButton *b : w.findChildren<QAbstractButton *>())
            teclas << QKeySequence::mnemonic(b->text()).toString();
        for (const QLabel *l : w.findChildren<QLabel *>())
            teclas << QKeySequence::mnemonic(l->text()).toString();
        for (const QAction *a : w.findChildren<QAction *>())
            for (const QKeySequence &k : a->shortcuts())
                teclas << k.toString();
        teclas.removeAll(QString());
        QCOMPARE(teclas.count(QStringLiteral("Alt+M")), 1);
        QCOMPARE(QSet<QString>(teclas.cbegin(), teclas.cend()).size(), teclas.size());
        const bool antes = w.chkIncluirMapa->isChecked();
        w.edtDestinos->setFocus();
        QTest::keyClick(w.edtDestinos, Qt::Key_M, Qt::AltModifier);
        QTRY_COMPARE(w.chkIncluirMapa->isChecked(), !antes);
        w.chkIncluirMapa->setChecked(antes);
    }

    // "Incluir Mapa das Câmaras" puts the chamber map first in the printout, with its
    // bookmark before the chambers'.
    void mapaDasCamarasNaImpressao()
    {
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        digita(w.edtCamara, QStringLiteral("3"));
        w.chkIncluirMapa->setChecked(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mapa.pdf"));
        ModalAnswerer answerer;
        answerer.printToFile(path);
        clica(w.B_Imprime);
        QCOMPARE(answerer.texts(), QStringList());
        QCOMPARE(pdftools::outline(path),
                 (QStringList{QStringLiteral("Mapa das Câmaras @ 1"), QStringLiteral("3 - Câmara Três @ 2"),
                              QStringLiteral("Resumo @ 3")}));
    }

    // A failing statement ends the command with the database's text; the window
    // goes on working.
    void erroDoBancoDeixaAJanelaUtilizavel()
    {
        Janela &w = *m_janela;
        w.cxDateEditDataAbate->setDate(R08Fixture::dia());
        m_db->exec(QStringLiteral("ALTER TABLE voran_pec.registro_abate RENAME TO registro_abate_fora;"));
        ModalAnswerer answerer;
        clica(w.B_Visualiza);
        m_db->exec(QStringLiteral("ALTER TABLE voran_pec.registro_abate_fora RENAME TO registro_abate;"));
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
        QVERIFY2(answerer.texts().first().contains(QStringLiteral("registro_abate"), Qt::CaseInsensitive), qPrintable(answerer.texts().first()));

        w.cxDateEditDataAbate->setDate(QDate(2020, 1, 1));
        clica(w.B_Visualiza);
        QCOMPARE(answerer.texts().last(), kSemDados);
    }
};

QTEST_MAIN(tst_TF_RMapeamentoCamaraResfriamentoV6)
#include "tst_TF_RMapeamentoCamaraResfriamentoV6.moc"
