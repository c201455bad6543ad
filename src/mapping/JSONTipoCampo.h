#pragma once

namespace mapping {

// The JSON type a traceability record field takes. The ordinal values are part of
// the contract with the traceability service's records.
enum TJSONTipoCampo {
    tpString,
    tpNumeric,
    tpInteger,
    tpBoolean,
    tpDate,
    tpDateTime,
    tpMoney,
};

} // namespace mapping
