-- Chambers and warehouses (schema voran_mat).

CREATE SCHEMA voran_mat;

-- tipo_camara: 'C' ordinary cooling chamber, 'S' quarantine ("sequestro") chamber.
-- codigo_camara is the code users type; numero_camara the number painted on the
-- door, unique within a company.
CREATE TABLE voran_mat.camara (
    id_camara     BIGINT      NOT NULL PRIMARY KEY,
    codigo_camara BIGINT      NOT NULL UNIQUE,
    numero_camara BIGINT      NOT NULL,
    descricao     VARCHAR(60) NOT NULL,
    tipo_camara   VARCHAR(1)  NOT NULL,
    ativo         NUMERIC(1)  NOT NULL DEFAULT 1,
    capacidade    BIGINT
);

CREATE TABLE voran_mat.almoxarifado (
    codigo_almoxarifado BIGINT      NOT NULL PRIMARY KEY,
    codigo_empresa      BIGINT      NOT NULL,
    descricao           VARCHAR(60) NOT NULL
);

-- A storage address of a warehouse: for the cooling chambers, one rail of one
-- chamber. A carcass half hangs at an address.
CREATE TABLE voran_mat.endereco_almoxarifado (
    id_endereco_almoxarifado BIGINT      NOT NULL PRIMARY KEY,
    codigo_almoxarifado      BIGINT      NOT NULL,
    id_camara                BIGINT,
    descricao                VARCHAR(60) NOT NULL
);
CREATE INDEX endereco_almoxarifado_camara ON voran_mat.endereco_almoxarifado (id_camara);

GRANT USAGE ON SCHEMA voran_mat TO voran_user;
GRANT SELECT ON ALL TABLES IN SCHEMA voran_mat TO voran_user;
