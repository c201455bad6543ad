-- The company a command names: whether it exists, and whether the session's user may
-- work with it.
SELECT (SELECT COUNT(*) FROM VORAN_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA) EXISTE,
       VORAN.PERMISSAO_EMPRESA(:CODIGO_EMPRESA) PERMITIDA
  FROM DUAL
