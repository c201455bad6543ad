-- The halves that bring their lot to their chamber's header (reads METADE): those
-- of the carcass list, except that the destination is the final classification
-- (the chamber destination plays no part) and a half counts only once classified
-- (a register without a classification result brings no lot).
SELECT H.ID_CAMARA ID_CAMARA, H.SEQ_LOTE SEQ_LOTE
  FROM METADE H
  JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = H.ID_DESTINO_FINAL
 WHERE H.CODIGO_EMPRESA = H.EMPRESA_LINHA
   AND H.RESULTADO_CLASSIFICACAO IS NOT NULL
   AND (((:filtrarProcedencia = 1) AND DA.SIGLA IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = :CHAVE_DESTINOS)) OR
        (:filtrarProcedencia = 0))
