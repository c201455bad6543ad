-- What the summary needs beside the carcass list's halves: the chambers it shows and
-- the halves of those chambers the carcass list leaves out (a register of another
-- company than its line's). The report counts the summary per chamber,
-- classification, status and anomaly text from the carcass list's halves of these
-- chambers and from the halves here, so that a half's destinations and anomalies are
-- asked of the database once a command.
-- One row per chamber, METADE = 0 and the half's columns null: active, of the
-- allowed types and, when chamber codes were chosen, among them (the marker line
-- after the chamber's conditions is what the report replaces by a condition on the
-- chosen codes). Then one row per half of those chambers left out of the carcass
-- list, METADE = 1.
WITH METADE AS (
#include Metades.sql
),
CAMARAS AS (
SELECT C.ID_CAMARA ID_CAMARA,
       C.NUMERO_CAMARA || ' - ' || COALESCE(C.DESCRICAO, '') CAMARA,
       LPAD(CAST(C.NUMERO_CAMARA AS VARCHAR(20)), 3, '0') NUMERO_CAMARA_ORDEM
  FROM VORAN_MAT.CAMARA C
 WHERE C.ATIVO = 1
/*FILTRO_ID_CAMARAS*/
   AND (((:CONSIDERAR_CAMARA_SEQUESTRO = 1) AND C.TIPO_CAMARA IN ('C', 'S')) OR
        ((:CONSIDERAR_CAMARA_SEQUESTRO = 0) AND C.TIPO_CAMARA = 'C'))
)
-- The chambers and the halves apart, so that the server plans the halves' join as
-- it plans the carcass list's, not as the inner side of an outer join.
SELECT ID_CAMARA, CAMARA, NUMERO_CAMARA_ORDEM, METADE,
       CLASSIFICACAO_RASTREABILIDADE, STATUS, ANOMALIAS, DESCLASSIFICADOS
  FROM (SELECT C.ID_CAMARA ID_CAMARA, C.CAMARA CAMARA, C.NUMERO_CAMARA_ORDEM NUMERO_CAMARA_ORDEM,
               0 METADE,
               CAST(NULL AS VARCHAR(10)) CLASSIFICACAO_RASTREABILIDADE,
               CAST(NULL AS VARCHAR(100)) STATUS,
               CAST(NULL AS VARCHAR(40)) ANOMALIAS,
               0 DESCLASSIFICADOS
          FROM CAMARAS C
        UNION ALL
        SELECT C.ID_CAMARA,
               C.CAMARA,
               C.NUMERO_CAMARA_ORDEM,
               1,
               DA.SIGLA,
               SUBSTR(CASE WHEN H.GRAXARIA = 1 THEN H.MOTIVO_GRAXARIA
                           ELSE VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(H.ID_REGISTRO_ABATE, H.BANDA)
                      END, 1, 100),
               SUBSTR(VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(H.ID_REGISTRO_ABATE, 'CAM', 0, 0, H.BANDA), 1, 40),
               H.NAO_CONFORME
          FROM METADE H
          JOIN CAMARAS C                  ON C.ID_CAMARA = H.ID_CAMARA
          JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = H.ID_DESTINO_CAMARA
         -- the carcass list's own condition, negated; a null company is left out there too
         WHERE CASE WHEN H.CODIGO_EMPRESA = H.EMPRESA_LINHA THEN 0 ELSE 1 END = 1
           AND (((:filtrarProcedencia = 1) AND DA.SIGLA IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_DESTINOS)) OR
                (:filtrarProcedencia = 0))) T
