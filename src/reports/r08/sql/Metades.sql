-- The carcass halves of the line's animals slaughtered on the date, one row each:
-- side A (band 'A', or 'AB' for a company that does not classify each half on its
-- own) and, for a company that does, side B; each with the typification,
-- storage address (which names the chamber) and destinations. Only lots of the lot
-- filter (key 4) when it is on. NAO_CONFORME is 1 for a half with an anomaly of its
-- band with result NR or NE at a control point before the chamber, else 0. Shared
-- by the carcass list, the lots and the summary, which add their own destination
-- and chamber conditions.
SELECT CASE WHEN S.LADO = 'B' OR COALESCE(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0) = 1 THEN S.LADO
            ELSE 'AB' END BANDA,
       CASE WHEN EXISTS (SELECT 1
                           FROM VORAN_PEC.HISTORICO_ANOMALIA HH
                           LEFT JOIN VORAN_PEC.V_DESCRICAO_PONTO_CONTROLE VP ON HH.PONTO_CONTROLE = VP.PONTO_CONTROLE
                          WHERE COALESCE(VP.ORDEM, 0) < 7
                            AND HH.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE
                            AND HH.RESULTADO_CLASSIFICACAO IN ('NR', 'NE')
                            AND HH.BANDA = CASE WHEN S.LADO = 'B' OR COALESCE(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0) = 1
                                                THEN S.LADO ELSE 'AB' END)
            THEN 1 ELSE 0 END NAO_CONFORME,
       R.ID_REGISTRO_ABATE ID_REGISTRO_ABATE,
       R.CODIGO_EMPRESA CODIGO_EMPRESA,
       LP.CODIGO_EMPRESA EMPRESA_LINHA,
       R.SEQUENCIA_ABATE SEQUENCIA_ABATE,
       L.SEQUENCIA SEQ_LOTE,
       R.ID_DIA ID_DIA,
       R.NUMERO_BRINCO NUMERO_BRINCO,
       R.RESULTADO_CLASSIFICACAO RESULTADO_CLASSIFICACAO,
       R.MOTIVO_DESCLASSIFICACAO MOTIVO_DESCLASSIFICACAO,
       T.GRAXARIA GRAXARIA,
       T.MOTIVO_DESCLASSIFICACAO MOTIVO_GRAXARIA,
       E.ID_CAMARA ID_CAMARA,
       -- the destination set in the chamber, else the final classification, else the lot's
       CASE S.LADO WHEN 'A' THEN COALESCE(R.PROCEDENCIA_CAMARA, R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE)
                   ELSE COALESCE(R.PROCEDENCIA_CAMARA_B, R.PROCEDENCIA_CLASSFINAL_B, L.ID_DESTINO_ABATE)
       END ID_DESTINO_CAMARA,
       -- the final classification when set, else the lot's
       CASE S.LADO WHEN 'A' THEN COALESCE(R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE)
                   ELSE COALESCE(R.PROCEDENCIA_CLASSFINAL_B, L.ID_DESTINO_ABATE)
       END ID_DESTINO_FINAL
  FROM VORAN_PEC.REGISTRO_ABATE R
  JOIN VORAN_PEC.LOTE_ABATE L             ON R.ID_LOTE_ABATE = L.ID_LOTE_ABATE
  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC     ON L.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO
  JOIN VORAN_PCP.LINHA_PRODUCAO LP        ON OC.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO
  LEFT JOIN VORAN_PEC.PARAMETROS PR       ON PR.CODIGO_EMPRESA = OC.CODIGO_EMPRESA
  JOIN (SELECT 'A' LADO UNION ALL SELECT 'B' LADO) S
                                          ON S.LADO = 'A' OR COALESCE(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0) = 1
  JOIN VORAN_PEC.TIPIFICACAO_GADO T       ON T.ID_TIPIFICACAO_GADO =
                                             CASE S.LADO WHEN 'A' THEN R.ID_TIPIFICACAO ELSE R.ID_TIPIFICACAO_B END
  JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E  ON E.ID_ENDERECO_ALMOXARIFADO =
                                             CASE S.LADO WHEN 'A' THEN R.ID_ENDERECO_ALMOXARIFADO ELSE R.ID_ENDERECO_ALMOXARIFADO_B END
 WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
   AND R.DATA_ABATE = :DATA_ABATE
   AND (((:FILTRARLOTE = 1) AND L.SEQUENCIA IN (SELECT NUMERO FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_LOTES)) OR
        (:FILTRARLOTE = 0))
