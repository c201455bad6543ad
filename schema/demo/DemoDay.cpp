/*
 * Generates one slaughter day: chambers, owners, purchases, lots, animals with their findings and
 * classification, and the chamber openings. Day::write() splits the animals over the lines,
 * creates the chambers, runs each line lot by lot, and writes the openings last, because they
 * depend on when each chamber was used. Per-company progress lives in CompanyDay, and ids come
 * from counters in Day. All draws come from one random generator, so adding, removing or
 * reordering a draw changes everything generated after it.
 */
#include "DemoDay_p.h"

#include "BulkInsert.h"
#include "DemoCatalog_p.h"
#include "DemoPlant.h"
#include "DemoRandom.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

namespace schema {

namespace {

using namespace DemoCatalog;

constexpr int kChamberCapacity = 300; // halves
constexpr int kRails = 4;
// Findings with a lower order count towards non-conformity; those at or after the chamber do not.
constexpr int kChamberPoint = 7;      // order of the chamber's control point

// Rounds to two decimals before the value is compared, so decisions use the number that is stored.
// For example 5.804 becomes 5.80 and still meets a limit of 5.80.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// The counters start at 1, which leaves 0 free to mean "no reference"; it is stored as NULL.
QVariant orNull(int id)
{
    return id > 0 ? QVariant(id) : QVariant();
}

// A chamber row as the generator needs it later: its rails are the address ids that halves are
// hung on.
struct Chamber
{
    int id = 0;
    QList<int> rails; // storage address ids
    // Invalid until an animal is hung here; writeOpenings() uses that to tell used chambers from
    // unused ones.
    QDateTime first, last;
    int halves = 0;
};

// Running state of one company for the day, shared by all its lines. Lots and sequence therefore
// continue from one line to the next instead of restarting.
struct CompanyDay
{
    // Points into the static companies() list, so it stays valid throughout.
    const Company *company = nullptr;
    int animals = 0;
    QList<Chamber> ordinary;
    Chamber quarantine;
    int perChamber = 1; // animals per ordinary chamber
    int placed = 0;     // animals hung in ordinary chambers so far
    int lots = 0;
    int sequence = 0;
};

// Kept in memory after its rows are written so that a later lot can be bought from the same owner.
// The farm list holds one or two ids and is never empty.
struct Owner
{
    int id;
    QList<int> farms;
};

// One side of a carcass, or the whole carcass with band "AB" where the company does not record per
// half.
struct Half
{
    QString band;
    double ph = 0; // 0: not measured
    bool nonConforming = false;
    // 0 while there is none; later rejections do not overwrite it.
    int firstRejection = 0; // reason of the first NR/NE anomaly before the chamber
};

// Writes the generated rows of one slaughter day.
class Day
{
public:
    // Prepares one bulk insert per table. The column lists here fix the order of the values in
    // every add() below, so a column must be added in both places. Options and random generator
    // are held by reference and must outlive the object.
    Day(data::Connection &c, const DemoPlantOptions &o, DemoRandom &random)
        : m_options(o)
        , m_random(random)
        , m_chambers(c, QStringLiteral("voran_mat.camara"),
                     {"id_camara", "codigo_camara", "numero_camara", "descricao", "tipo_camara", "ativo", "capacidade"})
        , m_warehouses(c, QStringLiteral("voran_mat.almoxarifado"), {"codigo_almoxarifado", "codigo_empresa", "descricao"})
        , m_addresses(c, QStringLiteral("voran_mat.endereco_almoxarifado"),
                      {"id_endereco_almoxarifado", "codigo_almoxarifado", "id_camara", "descricao"})
        , m_owners(c, QStringLiteral("voran_pec.pecuarista"), {"id_pecuarista", "nome"})
        , m_farms(c, QStringLiteral("voran_pec.propriedade_rural"),
                  {"id_propriedade_rural", "id_pecuarista", "nome", "municipio", "uf"})
        , m_orders(c, QStringLiteral("voran_pec.ordem_compra_gado"),
                   {"id_ordem_compra_gado", "codigo_empresa", "id_linha_producao", "id_pecuarista",
                    "id_propriedade_rural", "data_compra", "quantidade"})
        , m_lots(c, QStringLiteral("voran_pec.lote_abate"),
                 {"id_lote_abate", "id_ordem_compra_gado", "sequencia", "data", "id_destino_abate", "quantidade"})
        , m_documents(c, QStringLiteral("voran_pec.dia"), {"id_dia", "numero_dia", "data_emissao", "desclassificado"})
        , m_registers(c, QStringLiteral("voran_pec.registro_abate"),
                      {"id_registro_abate", "codigo_empresa", "data_abate", "data_hora_abate", "sequencia_abate",
                       "id_lote_abate", "id_dia", "numero_brinco", "id_tipificacao", "id_tipificacao_b",
                       "id_endereco_almoxarifado", "id_endereco_almoxarifado_b", "procedencia_camara",
                       "procedencia_camara_b", "procedencia_classfinal", "procedencia_classfinal_b",
                       "resultado_classificacao", "motivo_desclassificacao", "ph", "ph_b", "peso", "peso_b"})
        , m_anomalies(c, QStringLiteral("voran_pec.historico_anomalia"),
                      {"id_historico_anomalia", "id_registro_abate", "ponto_controle", "banda", "codigo_anomalia",
                       "resultado_classificacao", "data_hora"})
        , m_openings(c, QStringLiteral("voran_pec.historico_abertura_camara"),
                     {"id_historico_abertura_camara", "id_camara", "data_abate", "data_abertura_camara",
                      "data_fechamento_camara", "maturacao"})
    {
    }

    // Chambers come first because animals store rail ids, and openings last because they read the
    // first and last use of each chamber.
    void write(DemoPlantSummary &summary)
    {
        QHash<int, int> perLine;
        int assigned = 0;
        for (const Line &l : lines()) {
            // Integer division drops fractions: 7 animals at 60, 30 and 10 per cent give 4, 2 and
            // 0.
            perLine[l.id] = m_options.animals * l.share / 100;
            assigned += perLine[l.id];
        }
        // The one animal missing from that example goes to the first line, which ends up with 5,
        // so the total matches the request.
        perLine[lines().first().id] += m_options.animals - assigned;
        for (const Company &c : companies()) {
            CompanyDay day;
            day.company = &c;
            for (const Line &l : lines()) {
                if (l.company == c.code)
                    day.animals += perLine.value(l.id);
            }
            // The list is complete before companyDay() hands out references into it; appending
            // later could invalidate them.
            m_days.append(day);
        }
        // The random part is shifted by five digits to leave room for the animal's index: a draw
        // of 123456 gives 105012345600000, and the first animal's document ends in 00001. Numbers
        // stay distinct within the day up to 99,999 animals before reaching into the random part.
        m_documentBase = 105000000000000LL + qint64(m_random.between(100000, 899999)) * 100000LL;
        // Leaves four digits for the index in the same way, so a draw of 123 gives tags from
        // 1230001.
        m_tagBase = m_random.between(100, 899) * 10000;

        for (CompanyDay &day : m_days)
            writeChambers(day);
        for (const Line &l : lines()) {
            // Lines without animals are skipped, which also keeps slaughter() from dividing by
            // zero.
            if (perLine.value(l.id) > 0)
                slaughter(l, perLine.value(l.id), companyDay(l.company));
        }
        for (CompanyDay &day : m_days)
            writeOpenings(day, summary);

        // These are the rows added, so the chambers include the quarantine and the inactive ones.
        summary.chambers = m_chambers.count();
        summary.addresses = m_addresses.count();
        summary.owners = m_owners.count();
        summary.farms = m_farms.count();
        summary.orders = m_orders.count();
        summary.lots = m_lots.count();
        summary.animals = m_registers.count();
        summary.traced = m_traced;
        summary.anomalies = m_anomalies.count();
        summary.quarantineChambers = m_quarantineChambers;
    }

private:
    // Requires a code from companies(); reaching the end is undefined behaviour, not an error.
    CompanyDay &companyDay(int code)
    {
        for (CompanyDay &d : m_days) {
            if (d.company->code == code)
                return d;
        }
        Q_UNREACHABLE();
    }

    // Writes the chamber and its rail addresses and returns their ids. The code combines company
    // and number, for example 2003 for chamber 3 of company 2, and stays unique up to 999 chambers
    // per company.
    Chamber addChamber(const CompanyDay &day, int number, const QString &description, const QString &type, bool active,
                       int warehouse)
    {
        Chamber chamber;
        chamber.id = ++m_chamberId;
        m_chambers.add({chamber.id, day.company->code * 1000 + number, number, description, type, int(active),
                        kChamberCapacity});
        for (int r = 1; r <= kRails; ++r) {
            const int id = ++m_addressId;
            m_addresses.add({id, warehouse, chamber.id, QStringLiteral("Câmara %1 - Trilho %2").arg(number).arg(r)});
            chamber.rails << id;
        }
        return chamber;
    }

    // Creates two warehouses per company (11 and 12 for company 1), the dispatch dock, and all
    // chambers: the ordinary ones, then quarantine, then an inactive one, numbered consecutively.
    void writeChambers(CompanyDay &day)
    {
        const Company &c = *day.company;
        const int chambersWarehouse = c.code * 10 + 1;
        const int dispatchWarehouse = c.code * 10 + 2;
        m_warehouses.add({chambersWarehouse, c.code, QStringLiteral("Câmaras de Resfriamento - %1").arg(c.tradeName)});
        m_warehouses.add({dispatchWarehouse, c.code, QStringLiteral("Expedição - %1").arg(c.tradeName)});
        // The dock belongs to no chamber, hence the NULL.
        m_addresses.add({++m_addressId, dispatchWarehouse, QVariant(), QStringLiteral("Doca de Expedição")});

        // Each animal takes two places: 400 animals need 800 / 300, rounded up to 3 chambers. A
        // company with animals gets at least 2, one without still gets 1.
        const int count = day.animals > 0 ? std::max(2, int(std::ceil(2.0 * day.animals / kChamberCapacity))) : 1;
        for (int n = 1; n <= count; ++n) {
            day.ordinary << addChamber(day, n, QStringLiteral("Câmara de Resfriamento %1").arg(n, 2, 10, QLatin1Char('0')),
                                       QStringLiteral("C"), true, chambersWarehouse);
        }
        day.quarantine = addChamber(day, count + 1, QStringLiteral("Câmara de Sequestro"), QStringLiteral("S"), true,
                                    chambersWarehouse);
        ++m_quarantineChambers;
        // The result is dropped on purpose: nothing is ever hung in the inactive chamber.
        addChamber(day, count + 2, QStringLiteral("Câmara %1 - Desativada").arg(count + 2), QStringLiteral("C"), false,
                   chambersWarehouse);
        // Spreads the animals evenly instead of filling chambers to capacity: 400 over 3 gives 134
        // each, or 268 halves. The minimum of 1 keeps it usable as a divisor.
        day.perChamber = std::max(1, int(std::ceil(double(day.animals) / count)));
    }

    // Writes an owner with one or two farms and returns its position in m_ownerList, not its id.
    int newOwner()
    {
        Owner owner{++m_ownerId, {}};
        // Separate statements fix the order of the three draws, which a single concatenation would
        // not.
        const QString first = m_random.pick(firstNames());
        const QString middle = m_random.pick(surnames());
        const QString last = m_random.pick(surnames());
        m_owners.add({owner.id, QString(first + QLatin1Char(' ') + middle + QLatin1Char(' ') + last)});
        const int farms = m_random.chance(0.3) ? 2 : 1;
        for (int i = 0; i < farms; ++i) {
            const Place &place = m_random.pick(places());
            const int id = ++m_farmId;
            m_farms.add({id, owner.id, m_random.pick(farmNames()), place.town, place.state});
            owner.farms << id;
        }
        m_ownerList << owner;
        return int(m_ownerList.size()) - 1;
    }

    // Draws a position by weight and translates it into the destination's id.
    int lotDestination()
    {
        QList<int> weights;
        for (const Destination &d : destinations())
            weights << d.lotWeight;
        return destinations()[m_random.weighted(weights)].id;
    }

    // Slaughters a line's animals in lots, each with its own purchase order. The interval is 45 or
    // 60 seconds until the day would exceed sixteen hours: 2000 animals give 57600 / 2000, so 28
    // seconds. It never falls below one second.
    void slaughter(const Line &line, int animals, CompanyDay &day)
    {
        // The line runs from six in the morning; a large day is packed into sixteen hours.
        const int interval = std::min(line.company == 1 ? 45 : 60, std::max(1, 16 * 3600 / animals));
        QDateTime clock(m_options.date, QTime(6, 0));
        int remaining = animals;
        while (remaining > 0) {
            int size = m_random.between(8, 40);
            // Avoids a tiny last lot: with 42 left and a draw of 38, the remaining 4 join in and
            // the lot becomes 42. The same test caps a draw larger than what is left.
            if (remaining - size < 5)
                size = remaining;
            remaining -= size;

            // The first lot must create an owner; later ones do so three times in four and
            // otherwise return to a known one. The reference is used only within this lot, as
            // newOwner() may move the list's elements.
            const Owner &owner = m_ownerList.isEmpty() || m_random.chance(0.75)
                ? m_ownerList[newOwner()]
                : m_random.pick(m_ownerList);
            const int order = ++m_orderId;
            m_orders.add({order, day.company->code, line.id, owner.id, m_random.pick(owner.farms),
                          m_options.date.addDays(-m_random.between(2, 15)), size});
            const int lot = ++m_lotId;
            const int destination = lotDestination();
            m_lots.add({lot, order, ++day.lots, m_options.date, destination, size});
            for (int i = 0; i < size; ++i) {
                animal(day, lot, destination, clock);
                clock = clock.addSecs(interval);
            }
        }
    }

    // Records one finding and, for NR or NE ahead of the chamber, marks the half. Points before
    // the chamber follow the slaughter at six minutes per order, so order 5 comes 30 minutes
    // later; chamber findings come after three to four hours, dispatch findings the next morning
    // from five o'clock.
    void anomaly(int reg, const QString &point, int order, const QString &band, int reason, const QString &result,
                 const QDateTime &slaughtered, Half &half)
    {
        QDateTime when = slaughtered.addSecs(order * 360);
        if (order == kChamberPoint)
            when = slaughtered.addSecs(3 * 3600 + m_random.between(0, 3600));
        else if (order > kChamberPoint)
            when = QDateTime(m_options.date.addDays(1), QTime(5, 0)).addSecs(m_random.between(0, 4 * 3600));
        m_anomalies.add({++m_anomalyId, reg, point, band, reason, result, when});
        // LB never counts against the half, and neither does anything found in the chamber or at
        // dispatch.
        if (order < kChamberPoint && (result == QLatin1String("NR") || result == QLatin1String("NE"))) {
            half.nonConforming = true;
            if (!half.firstRejection)
                half.firstRejection = reason;
        }
    }

    // The weights stand in the order NR, NE, LB, so {20, 30, 50} makes LB the most frequent.
    QString result(const QList<int> &weights)
    {
        static const QStringList results = {QStringLiteral("NR"), QStringLiteral("NE"), QStringLiteral("LB")};
        return results[m_random.weighted(weights)];
    }

    // The destination the half is finally classified for: the lot's when the half
    // conforms to it, else the next one down the priority list it conforms to.
    int finalDestination(const Half &half, int lotDestination) const
    {
        // The search starts at the lot's own rank, so a half is never moved up. With pH 6.10 in a
        // lot for destination 3 (limit 6.00), 3 and 4 refuse and 5 accepts at 6.20.
        int lotPriority = 0;
        for (const Destination &d : destinations()) {
            if (d.id == lotDestination)
                lotPriority = d.priority;
        }
        int best = 0, bestPriority = 0;
        for (const Destination &d : destinations()) {
            // Passes over inactive destinations, those not of type P, and those ranked above the
            // lot's.
            if (!d.active || d.type != QLatin1String("P") || d.priority < lotPriority)
                continue;
            // Without a limit a destination takes any half; with one, it needs a conforming half
            // with a measured pH within the limit.
            const bool accepts = d.phLimit <= 0 || (!half.nonConforming && half.ph > 0 && half.ph <= d.phLimit);
            // Compares priorities because the list is not sorted by them. The result stays 0 if
            // nothing accepts the half.
            if (accepts && (!best || d.priority < bestPriority)) {
                best = d.id;
                bestPriority = d.priority;
            }
        }
        return best;
    }

    // Generates one animal in dependent steps: document, typification, pH and weight, findings per
    // half, classification, destinations, and finally the place in a chamber. The register row is
    // written last because it collects all of these.
    void animal(CompanyDay &day, int lot, int lotDestination, const QDateTime &slaughtered)
    {
        const Company &company = *day.company;
        const int reg = ++m_registerId;
        // Documents and ear tags are numbered from the animal's index, so an animal without a
        // document leaves a gap in the document numbers.
        const int index = m_registerId;

        // The second draw happens only if there is a document. About 90 per cent of animals (0.93
        // * 0.97) count as traced.
        const bool hasDocument = m_random.chance(0.93);
        const bool documentDeclassified = hasDocument && m_random.chance(0.03);
        int document = 0;
        if (hasDocument) {
            document = ++m_documentId;
            m_documents.add({document, m_documentBase + index, m_options.date.addDays(-m_random.between(60, 700)),
                             int(documentDeclassified)});
            if (!documentDeclassified)
                ++m_traced;
        }

        QList<int> typeWeights;
        for (const Typification &t : typifications())
            typeWeights << t.weight;
        const int type = typifications()[m_random.weighted(typeWeights)].id;
        // A typeB of 0 becomes NULL for companies recording whole carcasses.
        int typeA = type, typeB = company.perHalf ? type : 0;
        // Rare condemnations, set by the literal ids 5 and 6 that the weighted draw leaves at
        // weight 0.
        if (m_random.chance(0.004))
            typeA = 5;
        if (company.perHalf && m_random.chance(0.004))
            typeB = 6;

        // Mostly normal meat, some dark cutting (high pH). Each draw on its own
        // statement: the order of draws inside one expression is not fixed.
        double ph = 0;
        if (m_random.chance(0.07)) {
            ph = m_random.uniform(6.05, 6.70);
        } else {
            // Summing three draws clusters the values around the middle; with draws from 0 to 1
            // the pH runs from 5.55 to 5.91, centred on 5.73.
            for (int i = 0; i < 3; ++i)
                ph += m_random.uniform();
            ph = 5.55 + 0.12 * ph;
        }
        ph = round2(ph);
        const double weight = std::round(m_random.uniform(105, 155) * 10) / 10;

        QList<Half> halves;
        if (company.perHalf) {
            // The halves differ by up to 0.06, so an animal at 6.05 can have side B at 5.99 and
            // only side A above the 6.0 mark.
            halves << Half{QStringLiteral("A"), ph} << Half{QStringLiteral("B"), round2(ph + m_random.uniform(-0.06, 0.06))};
        } else {
            halves << Half{QStringLiteral("AB"), ph};
        }

        // Decided once for the animal, so both halves share the reason and go to the same chamber.
        const bool quarantined = m_random.chance(0.015);
        const int quarantineReason = quarantined ? m_random.pick(quarantineAnomalies()) : 0;
        for (Half &half : halves) {
            // Recorded before the other findings, which makes it the half's first rejection.
            if (quarantined)
                anomaly(reg, QStringLiteral("DIF"), 5, half.band, quarantineReason, QStringLiteral("NR"), slaughtered, half);
            if (m_random.chance(0.06)) {
                // Positions 1 to 5 run from ESF to TOA, leaving out ATO at the start and the
                // chamber and dispatch at the end.
                const ControlPoint &p = controlPoints()[m_random.between(1, 5)];
                const int code = m_random.pick(anomaliesBeforeChamber());
                anomaly(reg, p.code, p.order, half.band, code, result({35, 35, 30}), slaughtered, half);
            }
            if (m_random.chance(0.10)) {
                const int count = m_random.chance(0.3) ? 2 : 1;
                for (int i = 0; i < count; ++i) {
                    const int code = m_random.pick(anomaliesInChamber());
                    anomaly(reg, QStringLiteral("CAM"), kChamberPoint, half.band, code, result({20, 30, 50}),
                            slaughtered, half);
                }
            }
            // Follows from the pH without a draw. As a chamber finding it does not mark the half,
            // so the classification below tests the pH again.
            if (half.ph > 6.0)
                anomaly(reg, QStringLiteral("CAM"), kChamberPoint, half.band, kPhReason, QStringLiteral("NE"), slaughtered, half);
            if (m_random.chance(0.03))
                anomaly(reg, QStringLiteral("EXP"), 8, half.band, m_random.pick(anomaliesAtDispatch()), QStringLiteral("LB"),
                        slaughtered, half);
        }

        // Both stay null for an animal not yet classified.
        QVariant outcome, reason;
        bool nonConforming = false, highPh = false;
        int rejection = 0;
        for (const Half &h : halves) {
            nonConforming = nonConforming || h.nonConforming;
            highPh = highPh || h.ph > 6.0;
            // Takes the first rejection found, with side A before side B.
            if (!rejection)
                rejection = h.firstRejection;
        }
        // The order of the cases is their precedence: a missing or declassified document gives NR
        // whatever the carcass looks like, and only documented animals can remain unclassified.
        if (!hasDocument || documentDeclassified) {
            outcome = QStringLiteral("NR");
            reason = reasonCode(hasDocument ? kDeclassifiedDocumentReason : kUntracedReason);
        } else if (m_random.chance(0.04)) {
            // not classified yet
        } else if (nonConforming || highPh) {
            outcome = QStringLiteral("NE");
            // A rejection ahead of the chamber outranks the pH as the stated reason.
            reason = reasonCode(rejection ? rejection : kPhReason);
        } else if (m_random.chance(0.03)) {
            outcome = QStringLiteral("NE");
            reason = reasonCode(m_random.chance(0.5) ? 7 : 8);
        } else {
            outcome = QStringLiteral("EX");
        }

        // Index 0 is side A or the whole carcass. Where only one entry exists, index 1 stays 0 and
        // is stored as NULL.
        int finalDest[2] = {0, 0}, chamberDest[2] = {0, 0};
        for (int i = 0; i < halves.size(); ++i) {
            if (outcome.isNull())
                continue;
            // NR goes straight to destination 7, without regard to the lot or the pH.
            finalDest[i] = outcome.toString() == QLatin1String("NR") ? 7 : finalDestination(halves[i], lotDestination);
            if (m_random.chance(0.08))
                chamberDest[i] = m_random.chance(0.5) ? 6 : 7;
        }

        Chamber *chamber = nullptr;
        int rail = 0;
        if (quarantined) {
            chamber = &day.quarantine;
            rail = m_random.between(0, kRails - 1);
        } else {
            // Ordinary chambers fill in order, and so do their rails. With 134 animals per
            // chamber, slot 200 lands in the second chamber at place 66, and 66 * 4 / 134 gives
            // rail index 1.
            const int slot = day.placed++;
            chamber = &day.ordinary[std::min(int(day.ordinary.size()) - 1, slot / day.perChamber)];
            rail = (slot % day.perChamber) * kRails / day.perChamber;
        }
        const int addressA = chamber->rails[rail];
        int addressB = 0;
        // Side B sometimes has no address, and otherwise now and then hangs on the next rail,
        // wrapping from the last to the first.
        if (company.perHalf && !m_random.chance(0.03))
            addressB = m_random.chance(0.05) ? chamber->rails[(rail + 1) % kRails] : addressA;
        // These times later decide when the chamber was opened and closed.
        if (!chamber->first.isValid())
            chamber->first = slaughtered;
        chamber->last = slaughtered;
        chamber->halves += 2;

        const bool perHalf = company.perHalf;
        // The values follow the column list in the constructor. halves[1] exists only with
        // perHalf, so each use of it stands behind that test.
        m_registers.add({reg, company.code, m_options.date, slaughtered, ++day.sequence, lot, orNull(document),
                         m_tagBase + index, typeA, orNull(typeB), addressA, orNull(addressB), orNull(chamberDest[0]),
                         orNull(chamberDest[1]), orNull(finalDest[0]), orNull(finalDest[1]), outcome, reason, ph,
                         perHalf ? QVariant(halves[1].ph) : QVariant(), weight,
                         perHalf ? QVariant(std::round((weight + m_random.uniform(-3, 3)) * 10) / 10) : QVariant()});
    }

    // An invalid closing time is stored as NULL, which marks the chamber as still open.
    void opening(int chamber, const QDate &day, const QDateTime &opened, const QDateTime &closed, bool maturation)
    {
        m_openings.add({++m_openingId, chamber, day, opened, closed.isValid() ? QVariant(closed) : QVariant(),
                        int(maturation)});
    }

    // Writes openings for yesterday and for the slaughter day. Only the latter are added to the
    // summary, which is incremented and must therefore arrive with these counters at zero.
    void writeOpenings(CompanyDay &day, DemoPlantSummary &summary)
    {
        const QDate yesterday = m_options.date.addDays(-1);
        for (int i = 0; i < day.ordinary.size(); ++i) {
            const Chamber &c = day.ordinary[i];
            // Yesterday's halves: opened in the morning, closed at night.
            if (day.animals > 0)
                opening(c.id, yesterday, QDateTime(yesterday, QTime(7, 0)).addSecs(i * 3000),
                        QDateTime(yesterday, QTime(22, 0)).addSecs(i * 600), m_random.chance(0.25));
            if (!c.first.isValid())
                continue;
            // A chamber that was filled is closed; the last one in use stays open.
            const bool inUseLast = i + 1 == day.ordinary.size() || !day.ordinary[i + 1].first.isValid();
            // Opened 40 minutes after the first animal and closed 90 minutes after the last.
            const QDateTime closed = inUseLast ? QDateTime() : c.last.addSecs(90 * 60);
            opening(c.id, m_options.date, c.first.addSecs(40 * 60), closed, m_random.chance(0.25));
            ++summary.openings;
            if (!closed.isValid())
                ++summary.openChambers;
        }
        // The quarantine chamber appears only if something was hung in it, and it stays open.
        if (day.quarantine.first.isValid()) {
            opening(day.quarantine.id, m_options.date, day.quarantine.first.addSecs(40 * 60), QDateTime(), false);
            ++summary.openings;
            ++summary.openChambers;
        }
    }

    const DemoPlantOptions &m_options;
    DemoRandom &m_random;
    BulkInsert m_chambers, m_warehouses, m_addresses, m_owners, m_farms, m_orders, m_lots, m_documents, m_registers,
        m_anomalies, m_openings;
    QList<CompanyDay> m_days;
    QList<Owner> m_ownerList;
    qint64 m_documentBase = 0;
    int m_tagBase = 0;
    // Incremented before use, so ids start at 1 and stay unique as long as one Day writes all rows
    // of these tables.
    int m_chamberId = 0, m_addressId = 0, m_ownerId = 0, m_farmId = 0, m_orderId = 0, m_lotId = 0, m_documentId = 0,
        m_registerId = 0, m_anomalyId = 0, m_openingId = 0;
    int m_traced = 0, m_quarantineChambers = 0;
};

} // namespace

// The temporary Day, with its bulk inserts, is destroyed at the end of this statement, while the
// random generator carries its advanced state back to the caller.
void writeDemoDay(data::Connection &connection, const DemoPlantOptions &options, DemoRandom &random,
                  DemoPlantSummary &summary)
{
    Day(connection, options, random).write(summary);
}

} // namespace schema
