-- The lots of each chamber, for the chamber header.
WITH METADE AS (
#include Metades.sql
),
METADE_DO_LOTE AS (
#include MetadesDosLotes.sql
)
SELECT DISTINCT ID_CAMARA, SEQ_LOTE LOTE
  FROM METADE_DO_LOTE
 ORDER BY ID_CAMARA, LOTE
