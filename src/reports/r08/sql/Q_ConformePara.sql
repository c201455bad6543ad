-- Legend of the destinations named in the summary's status texts (key 7), of any
-- destination type, plus the rendering plant when a status names it; by code, so
-- that every engine lists them alike.
SELECT TMP.*
  FROM (SELECT DISTINCT A.SIGLA CLASSIFICACAO_RASTREABILIDADE,
               A.SIGLA || ' - ' || COALESCE(A.DESCRICAO, '') DESCRICAO
          FROM VORAN_PEC.DESTINO_ABATE A
         WHERE A.SIGLA IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_CONFORME_PARA)
        UNION ALL
        SELECT 'GRAX' CLASSIFICACAO_RASTREABILIDADE,
               'GRAX' || ' - ' || 'GRAXARIA' DESCRICAO
         WHERE 'GRAX' IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_CONFORME_PARA)) TMP
 ORDER BY TMP.CLASSIFICACAO_RASTREABILIDADE
