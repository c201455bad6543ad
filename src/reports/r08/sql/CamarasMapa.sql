-- The chamber map: one row per chamber and destination of its halves. The halves
-- and the chamber total are those of the carcass list (the chamber page's total);
-- the lots are the lots of those same halves, so that a tile's lots never leave out
-- the lot of a half it counts. Chambers: active, of the allowed types, the chosen
-- ones under key 1 or every chamber when key 1 is empty. The state comes from the
-- chamber's openings of the date: closed when it has openings and every one of them
-- is closed (at the latest closing time), else open.
WITH METADE AS (
#include Metades.sql
),
MEIA AS (SELECT H.ID_CAMARA ID_CAMARA,
                DA.SIGLA SIGLA,
                H.SEQ_LOTE SEQ_LOTE,
                H.NAO_CONFORME NAO_CONFORME,
                CASE WHEN COALESCE(SUBSTR(VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(H.ID_REGISTRO_ABATE, 'CAM', 0, 0, H.BANDA), 1, 40), '') = ''
                     THEN 0 ELSE 1 END COM_ANOMALIA
           FROM METADE H
           JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = H.ID_DESTINO_CAMARA
          WHERE H.CODIGO_EMPRESA = H.EMPRESA_LINHA
            AND (((:filtrarProcedencia = 1) AND DA.SIGLA IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_DESTINOS)) OR
                 (:filtrarProcedencia = 0))),
LOTE AS (SELECT ID_CAMARA, COUNT(DISTINCT SEQ_LOTE) LOTES
           FROM MEIA
          GROUP BY ID_CAMARA),
ABERTURA AS (SELECT HH.ID_CAMARA ID_CAMARA,
                    COUNT(*) ABERTURAS,
                    COUNT(HH.DATA_FECHAMENTO_CAMARA) FECHAMENTOS,
                    MAX(HH.DATA_FECHAMENTO_CAMARA) DATA_FECHAMENTO_CAMARA
               FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA HH
              WHERE HH.DATA_ABATE = :DATA_ABATE
              GROUP BY HH.ID_CAMARA)
SELECT C.ID_CAMARA ID_CAMARA,
       C.NUMERO_CAMARA NUMERO_CAMARA,
       C.NUMERO_CAMARA || ' - ' || COALESCE(C.DESCRICAO, '') CAMARA,
       CASE WHEN C.TIPO_CAMARA = 'S' THEN 1 ELSE 0 END SEQUESTRO,
       CASE WHEN A.ABERTURAS > 0 AND A.ABERTURAS = A.FECHAMENTOS THEN A.DATA_FECHAMENTO_CAMARA END DATA_FECHAMENTO_CAMARA,
       COALESCE(L.LOTES, 0) LOTES,
       M.SIGLA DESTINO,
       M.METADES METADES,
       M.NAO_CONFORMES NAO_CONFORMES,
       M.COM_ANOMALIAS COM_ANOMALIAS
  FROM (SELECT ID_CAMARA, SIGLA, COUNT(*) METADES, SUM(NAO_CONFORME) NAO_CONFORMES, SUM(COM_ANOMALIA) COM_ANOMALIAS
          FROM MEIA
         GROUP BY ID_CAMARA, SIGLA) M
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = M.ID_CAMARA
  LEFT JOIN LOTE L        ON L.ID_CAMARA = C.ID_CAMARA
  LEFT JOIN ABERTURA A    ON A.ID_CAMARA = C.ID_CAMARA
 WHERE C.ATIVO = 1
   AND (((:CONSIDERAR_CAMARA_SEQUESTRO = 1) AND C.TIPO_CAMARA IN ('C', 'S')) OR
        ((:CONSIDERAR_CAMARA_SEQUESTRO = 0) AND C.TIPO_CAMARA = 'C'))
   AND C.CODIGO_CAMARA IN (SELECT CI.NUMERO FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = :CHAVE_CAMARAS
                           UNION ALL
                           SELECT C2.CODIGO_CAMARA FROM VORAN_MAT.CAMARA C2
                            WHERE NOT EXISTS (SELECT 1 FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = :CHAVE_CAMARAS))
 ORDER BY C.NUMERO_CAMARA, C.ID_CAMARA, M.SIGLA
