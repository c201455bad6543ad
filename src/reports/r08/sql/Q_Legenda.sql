-- Legend of the classification codes named in the summary (key 5), by the
-- destinations' priority: the order is given outside the distinct step, which
-- keeps none of its own (engines differ there).
SELECT DISTINCT TMP.*
  FROM (SELECT A.SIGLA CLASSIFICACAO_RASTREABILIDADE,
               A.SIGLA || ' - ' || COALESCE(A.DESCRICAO, '') DESCRICAO,
               -- The limit's shortest text (5.8, 6): a fixed-scale decimal of a server
               -- writes its trailing zeros, which are cut here.
               '<= ' || COALESCE(CASE WHEN CAST(A.LIMITE_PH AS VARCHAR(20)) LIKE '%.%'
                                      THEN RTRIM(RTRIM(CAST(A.LIMITE_PH AS VARCHAR(20)), '0'), '.')
                                      ELSE CAST(A.LIMITE_PH AS VARCHAR(20)) END, '') PH,
               A.LIMITE_PH LIMITE_PH,
               COALESCE(A.PRIORIDADE, 0) PRIORIDADE
          FROM VORAN_PEC.DESTINO_ABATE A
         WHERE A.SIGLA IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_CLASSIFICACOES)
           AND A.TIPO_DESTINO = 'P') TMP
 ORDER BY TMP.PRIORIDADE, TMP.CLASSIFICACAO_RASTREABILIDADE
