"""dask_survey on a Dask cluster equals survey."""
import distributed
import pytest

import stratile

CODES = range(0, 6000, 3)


@pytest.fixture(scope="module")
def client():
    # Worker processes of their own, as on a real cluster: each imports the package.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def test_a_survey_over_two_workers_equals_one_on_this_machine(client):
    assert len(client.scheduler_info()["workers"]) == 2
    expected = stratile.survey(CODES, width=128, generations=200)
    assert stratile.dask_survey(CODES, client, chunk=300, width=128, generations=200).equals(expected)
    assert stratile.dask_survey(CODES, client, width=128, generations=200).equals(expected)


@pytest.fixture
def local_clusters(monkeypatch):
    """The clusters dask_survey makes when it has no client, in-process to start fast."""
    made = []

    class InProcess(distributed.LocalCluster):
        def __init__(self, **options):
            made.append(options)
            super().__init__(n_workers=2, processes=False, **options)
    monkeypatch.setattr(distributed, "LocalCluster", InProcess)
    return made


def test_without_a_client_a_local_cluster_without_dashboard_does_the_work(local_clusters):
    assert stratile.dask_survey(range(500), chunk=64).equals(stratile.survey(range(500)))
    assert local_clusters == [{"dashboard_address": None}]


@pytest.mark.parametrize("args,options,error,words", [
    (([5, 1 << 20],), {}, ValueError, "code 1048576 (item 1) is out of range"),
    (([5],), {"chunk": 0}, ValueError, "chunk must be 1 or more, not 0"),
    (([5],), {"width": 1}, ValueError, "width must be from 2 to 32767, not 1"),
])
def test_bad_arguments_are_refused_before_any_cluster_starts(local_clusters, args, options, error, words):
    with pytest.raises(error) as raised:
        stratile.dask_survey(*args, **options)
    assert words in str(raised.value)
    assert local_clusters == []
