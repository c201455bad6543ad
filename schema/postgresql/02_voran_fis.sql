-- Companies (schema voran_fis).

CREATE SCHEMA voran_fis;

-- logotipo: a Windows bitmap file image, optionally preceded by an 8-byte graphic
-- header (count 1, type 0x0100, size of the rest; little-endian).
CREATE TABLE voran_fis.empresa (
    codigo_empresa BIGINT       NOT NULL PRIMARY KEY,
    razao_social   VARCHAR(100) NOT NULL,
    nome_fantasia  VARCHAR(60),
    cidade         VARCHAR(60),
    uf             VARCHAR(2),
    sif            VARCHAR(10),
    logotipo       BYTEA
);

-- 1 when the company exists and the session's user may work with it (a session
-- object of voran, written here because it reads the companies).
CREATE FUNCTION voran.permissao_empresa(codigo double precision) RETURNS integer
    LANGUAGE sql STABLE
    RETURN CASE
        WHEN NOT EXISTS (SELECT 1 FROM voran_fis.empresa e WHERE e.codigo_empresa = codigo) THEN 0
        WHEN NOT EXISTS (SELECT 1 FROM voran.usuario_empresa u WHERE u.usuario = upper(session_user)) THEN 1
        WHEN EXISTS (SELECT 1 FROM voran.usuario_empresa u
                      WHERE u.usuario = upper(session_user) AND u.codigo_empresa = codigo) THEN 1
        ELSE 0 END;

GRANT USAGE ON SCHEMA voran_fis TO voran_user;
GRANT SELECT ON ALL TABLES IN SCHEMA voran_fis TO voran_user;
