-- Summary per chamber, classification, status and anomaly text: halves fit for
-- export (conforming) and declassified halves. The marker line after the chamber's
-- join is what the report replaces by a condition on the chosen chamber codes, when
-- there are any. The conforming halves are the total less the declassified ones,
-- so that each half's conformity is tested once.
WITH METADE AS (
#include Metades.sql
)
SELECT CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS, ANOMALIAS,
       TOTAL_CAMARA - DESCLASSIFICADOS CLASSIFICADOS, DESCLASSIFICADOS, TOTAL_CAMARA
  FROM (SELECT NUMERO_CAMARA_ORDEM, CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS, ANOMALIAS,
               SUM(DESCLASSIFICADOS) DESCLASSIFICADOS, COUNT(*) TOTAL_CAMARA
          FROM (SELECT C.NUMERO_CAMARA || ' - ' || COALESCE(C.DESCRICAO, '') CAMARA,
                       DA.SIGLA CLASSIFICACAO_RASTREABILIDADE,
                       H.NAO_CONFORME DESCLASSIFICADOS,
                       SUBSTR(CASE WHEN H.GRAXARIA = 1 THEN H.MOTIVO_GRAXARIA
                                   ELSE VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(H.ID_REGISTRO_ABATE, H.BANDA)
                              END, 1, 100) STATUS,
                       SUBSTR(VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(H.ID_REGISTRO_ABATE, 'CAM', 0, 0, H.BANDA), 1, 40) ANOMALIAS,
                       LPAD(CAST(C.NUMERO_CAMARA AS VARCHAR(20)), 3, '0') NUMERO_CAMARA_ORDEM
                  FROM METADE H
                  JOIN VORAN_MAT.CAMARA C                      ON C.ID_CAMARA = H.ID_CAMARA
/*FILTRO_ID_CAMARAS*/
                  JOIN VORAN_PEC.DESTINO_ABATE DA              ON DA.ID_DESTINO_ABATE = H.ID_DESTINO_CAMARA
                 WHERE C.ATIVO = 1
                   AND (((:CONSIDERAR_CAMARA_SEQUESTRO = 1) AND C.TIPO_CAMARA IN ('C', 'S')) OR
                        ((:CONSIDERAR_CAMARA_SEQUESTRO = 0) AND C.TIPO_CAMARA = 'C'))
                   AND (((:filtrarProcedencia = 1) AND DA.SIGLA IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_DESTINOS)) OR
                        (:filtrarProcedencia = 0))) T
         GROUP BY NUMERO_CAMARA_ORDEM, CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS, ANOMALIAS) G
 ORDER BY NUMERO_CAMARA_ORDEM, CAMARA, CLASSIFICACAO_RASTREABILIDADE,
          -- rows of one classification in the same order on every engine, however
          -- it places nulls
          COALESCE(STATUS, ''), COALESCE(ANOMALIAS, '')
