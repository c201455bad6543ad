-- Master of the report: one row per chamber (and per opening record and lot date)
-- holding halves of the line's animals slaughtered on the date. Both halves count
-- whatever the company's per-half setting. Chambers: active, of the allowed types,
-- the chosen ones under key 1 or every chamber when key 1 is empty.
-- The halves are counted by chamber, lot date and opening record first; the line's
-- and chamber's texts are then made once per row of the master, not once per half.
-- DATA is worked out after the grouping so that the clock read for open chambers
-- never splits a chamber in two. The total of the line is a subquery of its own, read
-- once for the statement.
SELECT 'Serviço de Inspeção Federal - ' ||
       CASE WHEN LP.SIF IS NOT NULL AND LP.LOCAL_PRODUCAO IS NOT NULL
            THEN LP.SIF || ' - ' || LP.LOCAL_PRODUCAO
            ELSE COALESCE(EMP.SIF, '') || ' - ' ||
                 COALESCE(LP.LOCAL_PRODUCAO, COALESCE(EMP.CIDADE, '') || '-' || COALESCE(EMP.UF, ''))
       END SIF,
       CAST(LP.ID_LINHA_PRODUCAO AS VARCHAR(20)) || ' - ' || COALESCE(LP.DESCRICAO, '') DESCRICAO_LINHA,
       (SELECT VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:ID_LINHA_PRODUCAO, :DATA_ABATE) FROM DUAL) TOTAL_ABATIDO,
       T.DATA_ABATE DATA_ABATE,
       LP.ID_LINHA_PRODUCAO ID_LINHA_PRODUCAO,
       T.DATA_FECHAMENTO_CAMARA DATA_FECHAMENTO_CAMARA,
       COALESCE(T.DATA_FECHAMENTO_CAMARA, SYSDATE) DATA,
       C.ID_CAMARA ID_CAMARA,
       C.NUMERO_CAMARA NUMERO_CAMARA,
       C.NUMERO_CAMARA || ' - ' || COALESCE(C.DESCRICAO, '') CAMARA,
       T.DESC_MATURACAO DESC_MATURACAO,
       TRIM(USER) USUARIO,
       COALESCE(SUBSTR((SELECT CAST(WM_CONCAT(CAST(CI.NUMERO AS VARCHAR(20))) AS VARCHAR(4000))
                          FROM VORAN.CLAUSULA_IN CI
                         WHERE CI.CHAVE = :CHAVE_CAMARAS), 1, 160), '<Todas>') DESCRICAOFILTROCAMARA,
       T.TOTAL_CAMARA TOTAL_CAMARA
  FROM (SELECT M.ID_CAMARA, M.DATA_ABATE, M.DATA_FECHAMENTO_CAMARA, M.DESC_MATURACAO, COUNT(*) TOTAL_CAMARA
          FROM (SELECT C.ID_CAMARA ID_CAMARA,
                       L.DATA DATA_ABATE,
                       H.DATA_FECHAMENTO_CAMARA DATA_FECHAMENTO_CAMARA,
                       CASE WHEN H.MATURACAO = 1 THEN 'MATURAÇÃO' ELSE 'SEM MATURAÇÃO' END DESC_MATURACAO
                  FROM VORAN_PEC.REGISTRO_ABATE R
                  -- side A and side B of every animal, each with its own destination and
                  -- storage address (side B's address falls back to side A's)
                  JOIN (SELECT 'A' LADO UNION ALL SELECT 'B' LADO) S ON 1 = 1
                  JOIN VORAN_PEC.LOTE_ABATE L            ON R.ID_LOTE_ABATE = L.ID_LOTE_ABATE
                  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC    ON L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO
                  JOIN VORAN_PCP.LINHA_PRODUCAO LP       ON OC.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO
                                                        AND OC.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
                  JOIN VORAN_FIS.EMPRESA EMP             ON EMP.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
                  JOIN VORAN_PEC.DESTINO_ABATE DA        ON DA.ID_DESTINO_ABATE =
                                                            CASE S.LADO WHEN 'A' THEN COALESCE(R.PROCEDENCIA_CAMARA, R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE)
                                                                        ELSE COALESCE(R.PROCEDENCIA_CAMARA_B, R.PROCEDENCIA_CLASSFINAL_B, L.ID_DESTINO_ABATE) END
                  JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO =
                                                            CASE S.LADO WHEN 'A' THEN R.ID_ENDERECO_ALMOXARIFADO
                                                                        ELSE COALESCE(R.ID_ENDERECO_ALMOXARIFADO_B, R.ID_ENDERECO_ALMOXARIFADO) END
                  JOIN VORAN_MAT.CAMARA C                ON E.ID_CAMARA = C.ID_CAMARA
                  LEFT JOIN (SELECT HH.DATA_FECHAMENTO_CAMARA, HH.MATURACAO, HH.ID_HISTORICO_ABERTURA_CAMARA, HH.ID_CAMARA
                               FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA HH
                              WHERE HH.DATA_ABATE = :DATA_ABATE) H ON C.ID_CAMARA = H.ID_CAMARA
                 WHERE C.ATIVO = 1
                   AND (((:CONSIDERAR_CAMARA_SEQUESTRO = 1) AND C.TIPO_CAMARA IN ('C', 'S')) OR
                        ((:CONSIDERAR_CAMARA_SEQUESTRO = 0) AND C.TIPO_CAMARA = 'C'))
                   AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
                   AND R.DATA_ABATE = :DATA_ABATE
                   AND (((:filtrarProcedencia = 1) AND DA.SIGLA IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_DESTINOS)) OR
                        (:filtrarProcedencia = 0))
                   AND (((:FILTRARLOTE = 1) AND L.SEQUENCIA IN (SELECT NUMERO FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_LOTES)) OR
                        (:FILTRARLOTE = 0))
                   AND C.CODIGO_CAMARA IN (SELECT CI.NUMERO FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = :CHAVE_CAMARAS
                                           UNION ALL
                                           SELECT C2.CODIGO_CAMARA FROM VORAN_MAT.CAMARA C2
                                            WHERE NOT EXISTS (SELECT 1 FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = :CHAVE_CAMARAS))) M
         GROUP BY M.ID_CAMARA, M.DATA_ABATE, M.DATA_FECHAMENTO_CAMARA, M.DESC_MATURACAO) T
  JOIN VORAN_MAT.CAMARA C          ON C.ID_CAMARA = T.ID_CAMARA
  JOIN VORAN_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
  JOIN VORAN_FIS.EMPRESA EMP       ON EMP.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
 ORDER BY NUMERO_CAMARA, DATA
