-- Companies (schema voran_fis).

-- logotipo: a Windows bitmap file image, optionally preceded by an 8-byte graphic
-- header (count 1, type 0x0100, size of the rest; little-endian).
CREATE TABLE empresa (
    codigo_empresa INTEGER      NOT NULL PRIMARY KEY,
    razao_social   VARCHAR(100) NOT NULL,
    nome_fantasia  VARCHAR(60),
    cidade         VARCHAR(60),
    uf             VARCHAR(2),
    sif            VARCHAR(10),
    logotipo       BLOB
);
