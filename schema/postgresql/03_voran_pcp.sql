-- Production (schema voran_pcp).

CREATE SCHEMA voran_pcp;

-- tipo_processo: 'M' slaughter, 'D' boning, 'I' processing.
-- sif and local_producao, when both are set, name the line's own inspection
-- service number and site; otherwise the company's are used.
CREATE TABLE voran_pcp.linha_producao (
    id_linha_producao BIGINT      NOT NULL PRIMARY KEY,
    codigo_empresa    BIGINT      NOT NULL,
    descricao         VARCHAR(60) NOT NULL,
    tipo_processo     VARCHAR(1)  NOT NULL,
    ativa             NUMERIC(1)  NOT NULL DEFAULT 1,
    sif               VARCHAR(10),
    local_producao    VARCHAR(60)
);

GRANT USAGE ON SCHEMA voran_pcp TO voran_user;
GRANT SELECT ON ALL TABLES IN SCHEMA voran_pcp TO voran_user;
