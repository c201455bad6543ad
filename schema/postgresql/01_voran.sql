-- Session objects and built-ins (schema voran), for PostgreSQL 15.
-- What each function computes is written in schema/README.md; the SQLite twin
-- gives the same results.

CREATE SCHEMA voran;

-- The host's database role. A login enables it with SET ROLE: membership in the
-- role is what entitles it, so no role password exists here. Roles belong to the
-- whole cluster: the role may already be there (another database, or a script run
-- at the same moment), and the creator of the schema becomes a member.
DO $$
BEGIN
    BEGIN
        CREATE ROLE voran_user NOLOGIN;
    EXCEPTION WHEN duplicate_object OR unique_violation THEN
        NULL;
    END;
    IF NOT pg_has_role(current_user, 'voran_user', 'MEMBER') THEN
        BEGIN
            GRANT voran_user TO CURRENT_USER;
        EXCEPTION WHEN unique_violation THEN
            NULL;
        END;
    END IF;
END
$$;

-- The one-row table that constant SELECTs read from. Statements name it without
-- a schema, as a built-in, so it lives where every session looks.
CREATE TABLE public.dual (
    dummy VARCHAR(1) NOT NULL
);
INSERT INTO public.dual (dummy) VALUES ('X');
GRANT SELECT ON public.dual TO PUBLIC;

-- lpad over numbers, as the report writes it (lpad(c.numero_camara,3,0)): the
-- number is padded as its text. Texts keep the built-in lpad.
CREATE FUNCTION public.lpad(valor numeric, tamanho integer, preenchimento numeric)
    RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN pg_catalog.lpad(valor::text, tamanho, preenchimento::text);
CREATE FUNCTION public.lpad(valor numeric, tamanho integer, preenchimento text)
    RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN pg_catalog.lpad(valor::text, tamanho, preenchimento);
CREATE FUNCTION public.lpad(valor numeric, tamanho integer)
    RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
    RETURN pg_catalog.lpad(valor::text, tamanho);

-- How far the server's clock runs ahead of (positive) or behind (negative) the
-- database server's own clock, in seconds. Exactly one row.
CREATE TABLE voran.relogio_servidor (
    id                    BIGINT NOT NULL PRIMARY KEY CHECK (id = 1),
    deslocamento_segundos BIGINT NOT NULL
);
INSERT INTO voran.relogio_servidor (id, deslocamento_segundos) VALUES (1, 0);

-- Companies a database user may work with (permissao_empresa). A user with no
-- row here may work with every company; a user with rows only with those.
CREATE TABLE voran.usuario_empresa (
    usuario        VARCHAR(30) NOT NULL,
    codigo_empresa BIGINT      NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- The scratch rows live in a setting of the session (voran.clausula_in, a JSON
-- array of [chave, numero, data, caracter]), written by limpa_clausula_in and
-- insere_clausula_in and read through the view clausula_in. Nothing is written to a
-- table: every session sees only its own rows, they end with the session however it
-- ends (closed, crashed, killed), and a read-only server (a hot standby) takes them
-- as well as the primary does.
CREATE FUNCTION voran.clausula_in_valores() RETURNS jsonb
    LANGUAGE sql STABLE
    RETURN coalesce(nullif(current_setting('voran.clausula_in', true), ''), '[]')::jsonb;

CREATE VIEW voran.clausula_in AS
    SELECT (v.e ->> 0)::bigint    AS chave,
           (v.e ->> 1)::numeric   AS numero,
           (v.e ->> 2)::timestamp AS data,
           (v.e ->> 3)            AS caracter
      FROM jsonb_array_elements(voran.clausula_in_valores()) AS v(e);

CREATE FUNCTION voran.limpa_clausula_in(chave bigint) RETURNS void
    LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('voran.clausula_in',
                       coalesce((SELECT jsonb_agg(v.e ORDER BY v.n)
                                   FROM jsonb_array_elements(voran.clausula_in_valores()) WITH ORDINALITY AS v(e, n)
                                  WHERE (v.e ->> 0)::bigint <> limpa_clausula_in.chave), '[]'::jsonb)::text,
                       false);
END
$$;

-- One value goes in the column of its type; the other two stay null.
CREATE FUNCTION voran.insere_clausula_in(chave bigint, numero double precision, data timestamp, caracter text)
    RETURNS void
    LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('voran.clausula_in',
                       (voran.clausula_in_valores()
                        || jsonb_build_array(jsonb_build_array(chave, numero, data, caracter)))::text,
                       false);
END
$$;

-- The national formats: dates written as day/month/year text read as such.
-- Output stays ISO, which the client library reads.
CREATE FUNCTION voran.set_nls_parameters() RETURNS void
    LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
END
$$;

-- The session's current company, kept in a setting of the session (null until
-- one is set; a null clears it).
CREATE FUNCTION voran.pkg_voran__set_empresa(codigo double precision) RETURNS void
    LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM set_config('voran.empresa', coalesce(codigo::numeric::text, ''), false);
END
$$;

CREATE FUNCTION voran.pkg_voran__get_empresa() RETURNS numeric
    LANGUAGE sql STABLE
    RETURN nullif(current_setting('voran.empresa', true), '')::numeric;

-- The server's clock: the time the current statement started, in the session's
-- time zone, to the second, plus the offset of relogio_servidor. The same for the
-- whole statement.
CREATE FUNCTION voran.sysdate() RETURNS timestamp
    LANGUAGE sql STABLE
    RETURN date_trunc('second', statement_timestamp()::timestamp)
         + make_interval(secs => coalesce((SELECT r.deslocamento_segundos FROM voran.relogio_servidor r), 0));

-- The comma-joining aggregate: every non-null value as its text, joined with ","
-- and no blank, in the order the rows come; null when there is none.
CREATE FUNCTION voran.wm_concat_passo(lista text, valor anyelement) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
        SELECT CASE WHEN valor IS NULL THEN lista
                    WHEN lista IS NULL THEN valor::text
                    ELSE lista || ',' || valor::text END
    $$;

CREATE AGGREGATE voran.wm_concat(anyelement) (
    SFUNC = voran.wm_concat_passo,
    STYPE = text
);

-- Every login may look the session objects up; the tables need the role. The role
-- only reads: its scratch rows are settings of its session.
GRANT USAGE ON SCHEMA voran TO PUBLIC;
GRANT SELECT ON voran.relogio_servidor, voran.usuario_empresa, voran.clausula_in TO voran_user;

-- PostgreSQL lets every role (through PUBLIC) create temporary tables in a database
-- and create large objects. The role needs neither: its scratch rows are settings of
-- its session. Both are taken from PUBLIC in this database; a login of the host that
-- does need them is given them by name. Only the database's owner (temporary tables)
-- and a superuser (the large-object functions) can take them: run by anyone else,
-- the set-up leaves them (docs/postgresql.md says how to take them by hand).
DO $$
BEGIN
    IF pg_has_role((SELECT datdba FROM pg_database WHERE datname = current_database()), 'MEMBER') THEN
        EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    END IF;
    IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
        REVOKE EXECUTE ON FUNCTION pg_catalog.lo_creat(integer), pg_catalog.lo_create(oid),
            pg_catalog.lo_from_bytea(oid, bytea), pg_catalog.lo_import(text), pg_catalog.lo_import(text, oid)
            FROM PUBLIC;
    END IF;
END
$$;
