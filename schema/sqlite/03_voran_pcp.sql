-- Production (schema voran_pcp).

-- tipo_processo: 'M' slaughter, 'D' boning, 'I' processing.
-- sif and local_producao, when both are set, name the line's own inspection
-- service number and site; otherwise the company's are used.
CREATE TABLE linha_producao (
    id_linha_producao INTEGER     NOT NULL PRIMARY KEY,
    codigo_empresa    INTEGER     NOT NULL,
    descricao         VARCHAR(60) NOT NULL,
    tipo_processo     VARCHAR(1)  NOT NULL,
    ativa             NUMERIC(1)  NOT NULL DEFAULT 1,
    sif               VARCHAR(10),
    local_producao    VARCHAR(60)
);
